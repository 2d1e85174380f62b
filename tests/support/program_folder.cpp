/*
 * Points CLINIC_HOME at a temporary folder and restores it on destruction. The variable belongs to
 * the whole process, so folders that overlap must end in reverse order for the right value to come
 * back.
 */
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProgramFolder::ProgramFolder() {
    // Tells an unset variable from an empty one.
    hadHome_ = qEnvironmentVariableIsSet("CLINIC_HOME");
    previousHome_ = qgetenv("CLINIC_HOME");
    qputenv("CLINIC_HOME", QFile::encodeName(dir_.path()));
}

ProgramFolder::~ProgramFolder() {
    if (hadHome_) qputenv("CLINIC_HOME", previousHome_);
    else qunsetenv("CLINIC_HOME");
}

QString ProgramFolder::file(const QString &relative) const { return dir_.path() + u'/' + relative; }

void ProgramFolder::write(const QString &relative, const QByteArray &bytes) const {
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray ProgramFolder::read(const QString &relative) const {
    QFile f(file(relative));
    // A missing file reads like an empty one; exists() tells them apart.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool ProgramFolder::exists(const QString &relative) const { return QFileInfo::exists(file(relative)); }
