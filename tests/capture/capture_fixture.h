#pragma once
// Patient-capture cases: the case's database and program folder, the account 测试员 with every
// right, a fake camera, and (on PostgreSQL) the local file of module definitions that the
// patients' module window reads.

#include "core/settings.h"
#include "support/database_test.h"
#include "support/fake_capture_source.h"

#include <QImage>
#include <QStringList>
#include <ostream>

class QDialog;

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

class CaptureTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The rows of a query as "a|b|c" texts.
    QStringList rows(const QString &sql, const QVariantList &params = {});
    // Writes a picture file below the program folder and returns its path.
    QString writePicture(const QString &relative, const QSize &size, const char *format = "PNG");
    // A script for the camera window that takes one snapshot.
    static int TakeSnapshot(QDialog &window);

    FakeCamera camera;

  private:
    AppSettings savedApp_;
    DbConnection localFile_;
};
