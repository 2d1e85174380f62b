#pragma once
// The road from process start to the login window.

#include <QByteArray>
#include <QString>
#include <functional>

// What the login window needs from the start: the product title, the logo picture (PNG bytes)
// and the name of the main window that a successful login opens.
struct LoginRequest {
    QString productTitle;
    QByteArray logo;
    QString mainWindowName;
};
LoginRequest &loginRequest();

// The product title and main-window name the start routine passes on.
inline constexpr char16_t kProductTitle[] = u"岚溪中西医诊所处方系统";
inline constexpr char16_t kMainWindowName[] = u"岚溪门诊处方系统";

// Opens the login window modally for the request and returns when it has closed. main() sets
// the real one; without one a placeholder window stands in.
using LoginWindowOpener = std::function<void(const LoginRequest &)>;
void SetLoginWindowOpener(LoginWindowOpener opener);

// Runs the start and then the message loop; returns 0 when the loop ends (at once when no
// window is left open after the start).
int ProgramEntry();
// InitProgramGlobals, then the other modules' initialisers.
void RunGlobalInitialisers();
// Resets the settings records, the transfer settings and the login request to their start values.
void InitProgramGlobals();
// Deletes update.bat and update.temp left in the program folder by a finished update, and the
// unpacked files of one that stopped half-way (update.staging).
void DeleteUpdateLeftovers();
// Start flag, report files, Config.ini, login window. Returns 0.
int StartProgram();
// Makes sure libOrmareport.so (program folder) and data/Fr/Ormalink.fr3 are in place, restoring
// each from data/Databackup/sys/ when missing; otherwise shows "系统初始出现错误！" and ends the
// program.
void PrepareReportFiles();
// Fills loginRequest() and opens the login window modally; returns when it has closed.
void OpenLoginWindow(const QString &productTitle, const QByteArray &logo, const QString &mainWindowName);

// The logo picture stored in the program, as PNG bytes.
QByteArray ProgramLogo();
