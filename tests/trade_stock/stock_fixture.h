#pragma once
// A small pharmacy for the stock-in tests: three drugs in the dictionary, the dropdown lists,
// an operator 王五 with every right, and the clock at 2024-03-05 10:00.

#include "core/settings.h"
#include "support/database_test.h"
#include "support/printing_fixture.h"

#include <QDate>
#include <QStringList>
#include <ostream>

class QLineEdit;
class QWidget;
class GridControl;

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

struct Drugs {
    qint64 amoxicillin = 0;  // 阿莫西林胶囊, 简拼 amxljn, 条码 6901
    qint64 banlangen = 0;    // 板蓝根颗粒, blgkl, 6902
    qint64 danggui = 0;      // 当归, dg, 6903
};

class StockInTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static QDate Today() { return QDate(2024, 3, 5); }
    void InstallPrinting() { printing::InstallPrinting(folder); }
    QString ExportNextPreview(const QString &name) { return printing::ExportNextPreview(folder, ui, name); }
    static QString PdfText(const QString &path) { return printing::PdfTextWithoutBlanks(path); }

    qint64 addParameter(const QString &list, const QString &value);
    // A stock batch written straight into the table.
    qint64 addBatch(qint64 drug, double quantity, double stock, qint64 voucher = 0,
                    const QString &mode = QStringLiteral("药品购进"), const QString &operatorName = QStringLiteral("王五"),
                    const QString &expires = {});
    // The grid's texts of one column, data rows only (no totals row when told).
    static QStringList column(const GridControl &grid, int col, bool skipTotals = true);
    // Types the text as the user would: keys for ASCII, the input method's commit for hanzi.
    static void typeText(QWidget *box, const QString &text);
    // Makes the row current as a click would.
    static void selectRow(GridControl &grid, int row);

    Drugs drugs;

private:
    AppSettings savedApp_;
};
