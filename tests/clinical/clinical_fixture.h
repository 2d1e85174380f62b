#pragma once
// A small clinic for the prescribing tests: the doctor 李医生 (account li, every right), the
// cashier and dispenser names in Config.ini, a patient, Western drugs and herbs with one stock
// batch each, two service items, and the clock at 2024-03-05 09:30.

#include "core/settings.h"
#include "support/database_test.h"
#include "support/printing_fixture.h"

#include <QDate>
#include <QStringList>
#include <ostream>

class GridControl;
class QWidget;

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

struct ClinicDrug {
    qint64 id = 0;    // YD_Yp 编号
    qint64 batch = 0; // its YD_Spkc batch
};

struct Clinic {
    qint64 patient = 0;     // 张三
    qint64 patient2 = 0;    // 李四
    ClinicDrug amoxicillin; // 阿莫西林胶囊: 西药, 盒 of 24 粒, 处方售价 20, 进价 12, stock 5
    ClinicDrug ibuprofen; // 布洛芬缓释胶囊: 西药, 拆包量 0, 处方售价 22, stock 10, no compensation
    ClinicDrug danggui;      // 当归: 中药, g, 0.35, stock 500
    ClinicDrug huangqi;      // 黄芪: 中药, g, 0.28, stock 500
    ClinicDrug gancao;       // 炙甘草: 中药, g, 0.2, stock 300
    qint64 injection = 0;    // YD_Fwsf 注射费: 5, 补偿比例 50
    qint64 consultation = 0; // YD_Fwsf 诊查费: 10, 补偿比例 0
};

class ClinicalTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    static QDateTime Today() { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }
    static QString TodayText() { return QStringLiteral("2024-03-05 09:30:00"); }

    // Another batch of a drug, bought on the day given.
    qint64 addBatch(qint64 drug, double stock, const QString &bought, double price = 20, double cost = 12);
    qint64 addParameter(const QString &list, const QString &value);
    void InstallPrinting() { printing::InstallPrinting(folder); }
    QString ExportNextPreview(const QString &name) { return printing::ExportNextPreview(folder, ui, name); }
    static QString PdfText(const QString &path) { return printing::PdfTextWithoutBlanks(path); }

    double stock(qint64 batch) {
        return number(QStringLiteral("select 库存数量 from YD_Spkc where 编号=?"), {batch});
    }
    // The rows of a query as "a|b|c" texts, in its order.
    QStringList rows(const QString &sql, const QVariantList &params = {});
    // The grid's texts of one column, data rows only.
    static QStringList column(const GridControl &grid, int col);
    // Types text into a box as a user does (textEdited fires).
    static void typeText(QWidget *box, const QString &text);

    Clinic clinic;

  private:
    AppSettings savedApp_;
    DbConnection localFile_; // PostgreSQL cases: the module definitions' own file
};
