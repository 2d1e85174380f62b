#include "platform/run_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

QString RunDirectory() {
    const QByteArray home = qgetenv("CLINIC_HOME");
    QString dir = home.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(home);
    dir.replace(u'\\', u'/');
    while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
    return dir;
}

QString ProgramPath(const QString &relative) {
    QString rel = relative;
    rel.replace(u'\\', u'/');
    while (rel.startsWith(u'/')) rel.remove(0, 1);
    return RunDirectory() + u'/' + rel;
}

QString ExecutableName() {
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("clinic") : QFileInfo(path).fileName();
}

bool FileExists(const QString &path) { return QFileInfo(path).isFile(); }

bool CopyFile(const QString &from, const QString &to) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(from, &ok);
    if (!ok) return false;
    struct stat st {};
    const int mode = ::stat(QFile::encodeName(from).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    return WriteFileBytes(to, bytes, mode);
}

bool DeleteFile(const QString &path) { return QFile::remove(path); }

QByteArray ReadFileBytes(const QString &path, bool *ok) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    QByteArray bytes = file.readAll();
    if (ok) *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes, int mode) {
    // A temporary file beside the target, created with its final mode, then renamed over it:
    // a crash or a full disk leaves the old file or the new one, never half of one.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    int finalMode = mode;
    if (finalMode < 0) {
        struct stat st {};
        if (::stat(target.constData(), &st) == 0) finalMode = int(st.st_mode & 07777);
        else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            finalMode = int(0666 & ~mask);
        }
    }
    bool ok = ::fchmod(fd, mode_t(finalMode)) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += n;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}
