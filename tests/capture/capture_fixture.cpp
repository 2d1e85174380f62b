/*
 * Prepares the state that the capture tests share on top of DatabaseTest. SetUp saves the global
 * settings before changing them, sets the clock and opens the local definitions file; TearDown
 * closes that file and restores the settings before the base class cleans up. The helpers turn
 * query results into text, write pictures and play the camera dialog.
 */
#include "capture_fixture.h"

#include "clinical/video_capture_window.h"
#include "platform/db/schema_catalogue.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

void CaptureTest::SetUp() {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so it has to be checked
    // here.
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    appSettings().account = u"测试员"_s;
    appSettings().allRights = u"是"_s;
    appSettings().rights.clear();
    ui.setNow(QDateTime(QDate(2026, 12, 31), QTime(9, 3, 5)));
    ASSERT_NO_FATAL_FAILURE(openLocalDefinitionsFile(localFile_));
}

void CaptureTest::TearDown() {
    localFile_.Close();
    // A skipped case returned before savedApp_ was filled; assigning it would overwrite the
    // settings with defaults.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

QStringList CaptureTest::rows(const QString &sql, const QVariantList &params) {
    QStringList out;
    RecordSet set;
    set.Bind(conn);
    if (!set.Open(sql, params)) {
        // ADD_FAILURE does not stop the test; the caller goes on with an empty list.
        ADD_FAILURE() << conn.lastError().toStdString();
        return out;
    }
    for (; !set.Eof(); set.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < set.FieldCount(); ++i)
            cells << set.ReadText(i);
        out << cells.join(u'|');
    }
    return out;
}

QString CaptureTest::writePicture(const QString &relative, const QSize &size, const char *format) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(40, 120, 200));
    const QString path = folder.file(relative);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

int CaptureTest::TakeSnapshot(QDialog &window) {
    static_cast<VideoCaptureWindow &>(window).ui().拍照->click();
    return window.result();
}
