#include "core/startup.h"

#include "core/config.h"
#include "core/placeholder_login_window.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

LoginWindowOpener &loginOpener() {
    static LoginWindowOpener opener;
    return opener;
}

// Puts one report file in place from its spare, or ends the program.
void EnsureReportFile(const QString &file, const QString &spare) {
    const QString target = ProgramPath(file);
    if (FileExists(target)) return;
    const QString source = ProgramPath(spare);
    if (FileExists(source) && CopyFile(source, target)) return;
    MessageBox(QStringLiteral("系统初始出现错误！"), QStringLiteral("错误"), MessageIcon::Error);
    EndProgram();
}

bool AnyWindowShown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

} // namespace

LoginRequest &loginRequest() {
    static LoginRequest request;
    return request;
}

void SetLoginWindowOpener(LoginWindowOpener opener) { loginOpener() = std::move(opener); }

int ProgramEntry() {
    RunGlobalInitialisers();
    DeleteUpdateLeftovers();
    StartProgram();
    // The login closed without opening the main window: nothing is left to serve.
    if (!AnyWindowShown()) return 0;
    return QApplication::exec();
}

void RunGlobalInitialisers() {
    InitProgramGlobals();
    // The digest module and the module and Excel objects create themselves on first use.
}

void InitProgramGlobals() {
    appSettings() = AppSettings();
    dbSettings() = DbSettings();
    transferSettings() = TransferSettings();
    loginRequest() = LoginRequest();
}

void DeleteUpdateLeftovers() {
    DeleteFile(ProgramPath(QStringLiteral("update.bat")));
    DeleteFile(ProgramPath(QStringLiteral("update.temp")));
    // An update that stopped half-way (the program was killed) leaves its unpacked files.
    QDir(ProgramPath(QStringLiteral("update.staging"))).removeRecursively();
}

int StartProgram() {
    appSettings().startFlag = 1;
    PrepareReportFiles();
    const QString title = QString::fromUtf16(kProductTitle);
    if (LoadConfiguration(1, title) == 0) OpenLoginWindow(title, ProgramLogo(), QString::fromUtf16(kMainWindowName));
    return 0;
}

void PrepareReportFiles() {
    // By absolute path in the program folder: the current folder is wherever the user started us.
    EnsureReportFile(QStringLiteral("libOrmareport.so"), QStringLiteral("data/Databackup/sys/Ormareport"));
    EnsureReportFile(QStringLiteral("data/Fr/Ormalink.fr3"), QStringLiteral("data/Databackup/sys/Ormalink"));
}

void OpenLoginWindow(const QString &productTitle, const QByteArray &logo, const QString &mainWindowName) {
    LoginRequest &request = loginRequest();
    request.productTitle = productTitle;
    request.logo = logo;
    request.mainWindowName = mainWindowName;
    if (loginOpener()) {
        loginOpener()(request);
        return;
    }
    PlaceholderLoginWindow window(request);
    window.openModal();
}

QByteArray ProgramLogo() {
    // A green rounded square with a white cross: drawn once, kept as PNG like a stored picture.
    static const QByteArray png = [] {
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(4, 4, 88, 88), 18, 18);
        p.fillPath(square, QColor(0x2E, 0x7D, 0x32));
        p.fillRect(QRectF(38, 18, 20, 60), Qt::white);
        p.fillRect(QRectF(18, 38, 60, 20), Qt::white);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}
