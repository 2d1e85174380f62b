#pragma once
// Config.ini in the program folder and the start-up reading of it into the settings records.

#include <QString>

// Reads Config.ini into dbSettings() and appSettings() and makes sure the desktop launcher
// exists. Returns 0 to go on; a missing Config.ini or [System] Data shows "配置文件丢失！", a
// Data value without "|||" "配置文件错误！", and both end the program.
int LoadConfiguration(int rightsCheck, const QString &productTitle);

// The path of the program's Config.ini.
QString ConfigPath();

// The login note of a new installation: how the shipped administrator logs in the first time.
QString FirstLoginNote();
// Writes a program folder's first Config.ini ([System] Data for data/data.db, Dtype 0, the
// [系统设置] keys, the first login note) with mode 0600. Leaves an existing file alone. False
// when it cannot write.
bool WriteFirstConfiguration(const QString &programFolder);

// The desktop launcher: "<title>.desktop" in the desktop folder (XDG_DESKTOP_DIR when set, else
// the user's desktop), created when missing and pointing at the program. A missing desktop
// folder is not created; an existing launcher is left alone.
void EnsureDesktopShortcut(const QString &productTitle, const QString &programPath);
// The desktop folder used above.
QString DesktopFolder();
