#pragma once
// A small counter for the sale tests: three drugs with stock batches, a patient as the default
// payer, a service item, one earlier income row of 100 in the ledger, the
// operator 王五 with every right, and the clock at 2024-03-05 10:00.

#include "core/settings.h"
#include "support/database_test.h"
#include "support/printing_fixture.h"

#include <QDateTime>
#include <QStringList>
#include <ostream>

class GridControl;
class QWidget;

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

struct CounterFixtureIds {
    qint64 patient = 0;       // 张三, the default payer
    qint64 otherPatient = 0;  // 李梅
    qint64 amoxicillin = 0;   // 阿莫西林胶囊, 简拼 amxljn, 补偿 是
    qint64 ibuprofen = 0;     // 布洛芬缓释胶囊, blfhsjn, 补偿 否
    qint64 banlangen = 0;     // 板蓝根颗粒, blgkl, 补偿 是
    qint64 amoxBatch = 0;     // 10 in stock, 12.5 / 11 / 10, cost 8, 条码 690123
    qint64 amoxEmpty = 0;     // a sold-out batch of the same drug
    qint64 ibuBatch = 0;      // 20 in stock, 22 / 20 / 18, cost 15, 条码 690456
    qint64 blgBatch = 0;      // 50 in stock, 9.8 / 9 / 8.5, cost 6
    qint64 acupuncture = 0;   // YD_Fwsf 针灸, 30, 补偿比例 20
    qint64 firstFundRow = 0;  // income 100, balance 100
};

class CounterTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static QDateTime Clock() { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); }
    void InstallPrinting() { printing::InstallPrinting(folder); }
    QString ExportNextPreview(const QString &name) { return printing::ExportNextPreview(folder, ui, name); }
    static QString PdfText(const QString &path) { return printing::PdfTextWithoutBlanks(path); }

    double stockOf(qint64 batch) { return number(QStringLiteral("select 库存数量 from YD_Spkc where 编号=?"), {batch}); }
    int beeps() const { return beeps_; }
    // Rights of the operator: "是" all, otherwise only the listed ones.
    void grantOnly(const QString &rights);

    // A pending or bound drug line written straight into the table.
    qint64 addDrugLine(qint64 parent, const QString &kind, const QString &doctor, qint64 drug, qint64 batch,
                       double quantity, double price);
    qint64 addServiceLine(qint64 parent, const QString &doctor, const QString &name, double count, double price);

    // The grid's texts of one column, data rows only (no totals row when told).
    static QStringList column(const GridControl &grid, int col, bool skipTotals = true);
    // Types the text as the user would: keys for ASCII, the input method's commit for hanzi.
    static void typeText(QWidget *box, const QString &text);
    static void pressKey(QWidget *box, int key);
    // Makes the row current as a click would.
    static void selectRow(GridControl &grid, int row);

    // PostgreSQL cases: the module definitions in a local SQLite file, as an installation has them.
    void makeLocalModuleFile();

    CounterFixtureIds ids;

private:
    AppSettings savedApp_;
    DbConnection localFile_;
    int beeps_ = 0;
};
