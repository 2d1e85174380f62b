#pragma once
#include <QByteArray>
#include <QString>

// The program folder: CLINIC_HOME when set (tests give each case its own), else the
// executable's folder. Paths use "/" and never end with one.
QString RunDirectory();
// RunDirectory() + "/" + relative, with any "\" of a Windows-style path turned into "/".
QString ProgramPath(const QString &relative);
// The program file's name in the program folder.
QString ExecutableName();

bool FileExists(const QString &path);
// Copies over an existing target through a temporary file, so a failed copy leaves no half file.
bool CopyFile(const QString &from, const QString &to);
bool DeleteFile(const QString &path);
QByteArray ReadFileBytes(const QString &path, bool *ok = nullptr);
// Writes through a temporary file in the same folder and renames it into place.
bool WriteFileBytes(const QString &path, const QByteArray &bytes, int mode = -1);
