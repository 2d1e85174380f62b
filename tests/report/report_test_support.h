#pragma once
// Report tests run in a program folder laid out as the program's: the bridge as
// data/Fr/Ormalink.fr3, a report library as libOrmareport.so (the real one, or the fake that
// logs every call to report_calls.log), the shipped templates, and a small clinic in the
// database: a patient, drugs, a retail sale, a service charge, a Western and a TCM prescription
// and a purchase with two batches.

#include "core/settings.h"
#include "support/database_test.h"
#include "support/printing_fixture.h"

#include <QStringList>
#include <ostream>

// Readable texts in failure output.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

struct ClinicIds {
    qint64 patient = 0;
    qint64 retail = 0;     // 药品零售: two retail lines and one 购进退货 line
    qint64 returnSale = 0; // 购进退货: its lines are not 药品零售
    qint64 service = 0;    // 服务收费: two service lines
    qint64 western = 0;    // 西药处方: two 处方 lines (one split package) and a service line
    qint64 herbal = 0;     // 中药处方: four herbs, seven doses
    qint64 purchase = 0;   // 药品购进 with two batches
};

class ReportTest : public DatabaseTest {
  protected:
    enum class Library { Fake, Real };

    void SetUp() override;
    void TearDown() override;

    // Points libOrmareport.so of the program folder at one library (or at none).
    void UseLibrary(Library library);
    void RemoveLibrary();
    // The fake's log, one call (or data-set line) a line.
    QStringList Calls() const;
    QStringList CallsWithout(const QString &prefix) const;
    void ClearCalls();
    QString TemplatePath(const QString &name) const;
    static QString PdfText(const QString &path) { return printing::PdfText(path); }

    ClinicIds ids;

  private:
    void SeedClinic();
    AppSettings savedApp_;
};
