#include "modules/system_kit.h"

#include "platform/host.h"
#include "platform/ini.h"
#include "platform/run_directory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>
#include <limits>
#include <map>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// ---- processes ----

QString ProcFile(qint64 processId, const char *name) {
    return u"/proc/"_s + QString::number(processId) + u'/' + QString::fromLatin1(name);
}

// ---- single instance ----

struct InstanceMark {
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    QPointer<QWidget> window;
};

std::map<QString, InstanceMark> &Marks() {
    static std::map<QString, InstanceMark> marks;
    return marks;
}

// A folder of this user only: the runtime folder, else one of ours in the temporary folder.
QString InstanceFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath() + u"/omnikit-"_s + QString::number(::getuid());
    const QString folder = base + u"/omnikit"_s;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

void BringUp(QWidget *window) {
    if (!window) return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// ---- file types ----

const QString kMimePrefix = u"application/x-omnikit-"_s;

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool IsPlainName(const QString &text) {
    if (text.isEmpty() || text == u"."_s || text == u".."_s) return false;
    for (QChar c : text)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'+' || c == u'.')) return false;
    return true;
}

// The type name as it can stand in a MIME type and a file name.
QString TypeId(const QString &type) {
    bool ascii = !type.isEmpty();
    for (QChar c : type)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'.' ||
              c == u'_'))
            ascii = false;
    return ascii ? type : u"x"_s + QString::fromLatin1(type.toUtf8().toHex());
}

QString MimePackageFile(const QString &extension) {
    return DataHome() + u"/mime/packages/omnikit-ext-"_s + extension + u".xml"_s;
}

QString DesktopFileName(const QString &typeId) {
    return u"omnikit-"_s + typeId + u".desktop"_s;
}

QString DesktopFile(const QString &typeId) {
    return DataHome() + u"/applications/"_s + DesktopFileName(typeId);
}

QStringList Extensions(const QString &text) {
    QStringList out;
    for (const QString &part : text.split(u'|')) {
        const QString ext = part.trimmed();
        if (IsPlainName(ext)) out << ext;
    }
    return out;
}

// One argument of an Exec line: quoted, with the desktop file's escapes on top of the quoting.
QString ExecArgument(const QString &program) {
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted.replace(u"\\"_s, u"\\\\"_s); // the string escape of the file format
    return u'"' + quoted + u'"';
}

// The program of an Exec line: the first argument, quoted or up to the first blank.
QString ExecProgram(QString exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next;
        } else {
            unescaped += exec[i];
        }
    }
    exec = unescaped.trimmed();
    QString program;
    if (exec.startsWith(u'"')) {
        for (qsizetype i = 1; i < exec.size() && exec[i] != u'"'; ++i) {
            if (exec[i] == u'\\' && i + 1 < exec.size()) ++i;
            program += exec[i];
        }
    } else {
        program = exec.section(u' ', 0, 0);
    }
    return program.replace(u"%%"_s, u"%"_s);
}

QString MimeTypeOfPackage(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&in);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"mime-info"_s) continue;
        if (xml.name() == u"mime-type"_s) return xml.attributes().value(u"type"_s).toString();
        xml.skipCurrentElement();
    }
    return {};
}

bool WriteMimePackage(const QString &extension, const QString &mimeType, const QString &description) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"mime-info"_s);
    xml.writeDefaultNamespace(u"http://www.freedesktop.org/standards/shared-mime-info"_s);
    xml.writeStartElement(u"mime-type"_s);
    xml.writeAttribute(u"type"_s, mimeType);
    if (!description.isEmpty()) xml.writeTextElement(u"comment"_s, description);
    xml.writeEmptyElement(u"glob"_s);
    xml.writeAttribute(u"pattern"_s, u"*."_s + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    const QString file = MimePackageFile(extension);
    return QDir().mkpath(QFileInfo(file).absolutePath()) && WriteFileBytes(file, bytes, 0644);
}

bool WriteDesktopFile(const QString &typeId, const QString &program, const QString &icon,
                      const QString &name) {
    const auto value = [](QString text) {
        // A value of a desktop file is one line; its own escapes keep breaks out.
        return text.replace(u"\\"_s, u"\\\\"_s).replace(u"\n"_s, u"\\n"_s).replace(u"\r"_s, u"\\r"_s);
    };
    const QString text = u"[Desktop Entry]\nType=Application\nName="_s + value(name) + u"\nExec="_s +
                         ExecArgument(program) + u" %f\nIcon="_s + value(icon) + u"\nMimeType="_s +
                         kMimePrefix + typeId + u";\nNoDisplay=true\nTerminal=false\n"_s;
    const QString file = DesktopFile(typeId);
    return QDir().mkpath(QFileInfo(file).absolutePath()) && WriteFileBytes(file, text.toUtf8(), 0644);
}

// Tells the desktop that the types changed, as the XDG tools do it: their caches are rebuilt.
void AnnounceTypeChange() {
    const auto run = [](const QString &tool, const QStringList &arguments) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty()) return;
        QProcess process;
        process.start(program, arguments);
        if (process.waitForStarted(5000) && !process.waitForFinished(20000)) process.kill();
        process.waitForFinished(1000);
    };
    run(u"update-mime-database"_s, {DataHome() + u"/mime"_s});
    run(u"update-desktop-database"_s, {DataHome() + u"/applications"_s});
}

// ---- the version block ----

void PutWord(QByteArray &bytes, qsizetype at, quint16 value) {
    if (at + 2 > bytes.size()) return;
    qToLittleEndian(value, bytes.data() + at);
}

void AppendWord(QByteArray &bytes, quint16 value) {
    char b[2];
    qToLittleEndian(value, b);
    bytes.append(b, 2);
}

void AppendDword(QByteArray &bytes, quint32 value) {
    char b[4];
    qToLittleEndian(value, b);
    bytes.append(b, 4);
}

void PadTo4(QByteArray &bytes) {
    while (bytes.size() % 4)
        bytes.append('\0');
}

QByteArray Utf16WithTerminator(const QString &text) {
    QByteArray bytes;
    for (QChar c : text)
        AppendWord(bytes, c.unicode());
    AppendWord(bytes, 0);
    return bytes;
}

// The text between the first and the last double quote.
QString Quoted(const QString &text) {
    const qsizetype first = text.indexOf(u'"'), last = text.lastIndexOf(u'"');
    return first >= 0 && last > first ? text.mid(first + 1, last - first - 1) : QString();
}

bool VersionWords(const QString &value, quint32 &most, quint32 &least) {
    const QStringList parts = value.split(u',');
    if (parts.size() <= 3) return false;
    quint32 n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = parts[i].trimmed().toUInt() & 0xFFFF;
    most = n[0] << 16 | n[1];
    least = n[2] << 16 | n[3];
    return true;
}

} // namespace

// ---- processes ----

qint64 ParentProcessId(qint64 processId) {
    QFile stat(ProcFile(processId, "stat"));
    if (processId <= 0 || !stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and brackets, so count from the last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

QString ProcessModulePath(qint64 processId) {
    if (processId <= 0) return {};
    return QFile::symLinkTarget(ProcFile(processId, "exe"));
}

QStringList ProcessArguments(qint64 processId) {
    QFile file(ProcFile(processId, "cmdline"));
    if (processId <= 0 || !file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0')) bytes.chop(1);
    if (bytes.isEmpty()) return {};
    QStringList arguments;
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QFile::decodeName(part);
    return arguments;
}

QString RemoteCommandLine(qint64 processId) {
    QStringList quoted;
    for (QString argument : ProcessArguments(processId)) {
        if (argument.isEmpty() || argument.contains(u' ') || argument.contains(u'"') ||
            argument.contains(u'\t'))
            argument = u'"' + argument.replace(u"\""_s, u"\\\""_s) + u'"';
        quoted << argument;
    }
    return quoted.join(u' ');
}

bool LooksRunFromArchive(const QStringList &parentArguments) {
    if (parentArguments.size() < 2) return false;
    QString last = parentArguments.last().trimmed().toLower();
    last.remove(u'"');
    return last.endsWith(u".zip"_s) || last.endsWith(u".rar"_s);
}

bool SystemKit::IsRunFromArchive(qint64 processId, bool useId) const {
    const qint64 process = useId ? processId : qint64(::getpid());
    const qint64 parent = ParentProcessId(process);
    return parent > 0 && LooksRunFromArchive(ProcessArguments(parent));
}

QString ShellFolderPath(int folder) {
    const auto at = [](QStandardPaths::StandardLocation location) {
        return QStandardPaths::writableLocation(location);
    };
    switch (folder) {
    case 0:
    case 16: return at(QStandardPaths::DesktopLocation);
    case 2:
    case 11: return at(QStandardPaths::ApplicationsLocation);
    case 5: return at(QStandardPaths::DocumentsLocation);
    case 7: return at(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
    case 13: return at(QStandardPaths::MusicLocation);
    case 14: return at(QStandardPaths::MoviesLocation);
    case 20: return at(QStandardPaths::FontsLocation);
    case 26: return at(QStandardPaths::GenericConfigLocation);
    case 28: return at(QStandardPaths::GenericDataLocation);
    case 32: return at(QStandardPaths::GenericCacheLocation);
    case 39: return at(QStandardPaths::PicturesLocation);
    case 40: return at(QStandardPaths::HomeLocation);
    default: return {};
    }
}

// ---- single instance ----

void SystemKit::EnsureSingleInstance(QWidget *window, const QString &name) {
    const QString mark = u"Omnikit:禁止重复运行:"_s + name;
    auto &marks = Marks();
    if (auto it = marks.find(mark); it != marks.end()) {
        it->second.window = window; // ours already: the newer window is the one to bring up
        return;
    }
    const QString folder = InstanceFolder();
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(mark.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString socketPath = folder + u'/' + key + u".sock"_s;
    auto lock = std::make_unique<QLockFile>(folder + u'/' + key + u".lock"_s);
    lock->setStaleLockTime(0); // stale only when its process is gone, however long it has run
    if (!lock->tryLock(0)) {
        if (window) {
            // The first instance may be starting still: try for a moment before giving up.
            QLocalSocket socket;
            for (int attempt = 0; attempt < 20; ++attempt) {
                socket.connectToServer(socketPath);
                if (socket.waitForConnected(100)) break;
                QThread::msleep(100);
            }
            if (socket.state() == QLocalSocket::ConnectedState) {
                socket.write("raise\n");
                socket.waitForBytesWritten(1000);
                socket.disconnectFromServer();
            }
        }
        EndProgram(0);
    }
    InstanceMark &entry = marks[mark];
    entry.lock = std::move(lock);
    entry.window = window;
    entry.server = std::make_unique<QLocalServer>();
    entry.server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath); // left by an instance that died
    entry.server->listen(socketPath);
    QLocalServer *server = entry.server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, mark] {
        while (QLocalSocket *peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, mark] {
                if (!peer->readAll().contains("raise")) return;
                auto it = Marks().find(mark);
                if (it != Marks().end()) BringUp(it->second.window);
            });
        }
    });
}

// ---- the program file ----

void DeleteExecutableAndEnd(const QString &path) {
    QFile::remove(path);
    EndProgram(0);
}

void SystemKit::DeleteOwnExecutable() {
    DeleteExecutableAndEnd(QCoreApplication::applicationFilePath());
}

bool SystemKit::RestartProgram(int delaySeconds, bool delay) {
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!host().startProgram(QCoreApplication::applicationFilePath(), arguments, delay ? delaySeconds : 0))
        return false;
    EndProgram(0);
}

// ---- file types ----

void SystemKit::RegisterFileType(const QString &program, const QString &extensions, const QString &icon,
                                 const QString &description, const QString &type) {
    const QString path = program.isEmpty() ? ProgramPath(ExecutableName()) : program;
    QString iconPath = icon.isEmpty() ? path : icon;
    // A Windows icon index (",0") has no meaning in a desktop file.
    const qsizetype comma = iconPath.lastIndexOf(u',');
    if (comma > iconPath.lastIndexOf(u'/')) iconPath.truncate(comma);
    const QString typeId = TypeId(type.isEmpty() ? Extensions(extensions).join(u'-') : type);
    const QString mimeType = kMimePrefix + typeId;
    if (!WriteDesktopFile(typeId, path, iconPath, description.isEmpty() ? typeId : description)) return;
    for (const QString &ext : Extensions(extensions))
        WriteMimePackage(ext, mimeType, description);
    const QString mimeApps = ConfigHome() + u"/mimeapps.list"_s;
    QDir().mkpath(ConfigHome());
    WriteIniValue(mimeApps, u"Default Applications"_s, mimeType, DesktopFileName(typeId));
    AnnounceTypeChange();
}

void SystemKit::UnregisterFileType(const QString &extensions) {
    for (const QString &ext : Extensions(extensions))
        QFile::remove(MimePackageFile(ext));
    AnnounceTypeChange();
}

int SystemKit::IsFileTypeRegistered(const QString &extension, const QString &program) const {
    const QString ext = extension.trimmed();
    if (!IsPlainName(ext)) return -1;
    const QString mimeType = MimeTypeOfPackage(MimePackageFile(ext));
    if (!mimeType.startsWith(kMimePrefix)) return -1;
    const QString exec =
        ReadIniValue(DesktopFile(mimeType.mid(kMimePrefix.size())), u"Desktop Entry"_s, u"Exec"_s);
    const QString registered = ExecProgram(exec);
    if (registered.isEmpty() || !QFileInfo(registered).isFile()) return 0;
    if (program.isEmpty()) return 1;
    return NormalisePath(registered) == NormalisePath(program) ? 1 : 0;
}

QString SystemKit::NormalisePath(const QString &path) const {
    QString text = path.trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype close = text.indexOf(u'"', 1);
        text = close > 0 ? text.mid(1, close - 1) : text.mid(1);
    }
    if (text.startsWith(u'%')) {
        const qsizetype close = text.indexOf(u'%', 1);
        if (close > 1)
            text =
                qEnvironmentVariable(text.mid(1, close - 1).toLocal8Bit().constData()) + text.mid(close + 1);
    }
    text.remove(u"\r\n"_s);
    text.remove(u'%');
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) text.truncate(comma);
    text = text.trimmed();
    if (text.isEmpty()) return {};
    const QFileInfo info(text);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// ---- the version block ----

QString SystemKit::VersionScript(const VersionTexts &t) {
    const auto value = [](const char *key, const QString &text) {
        return u"\t\t\tVALUE \""_s + QString::fromLatin1(key) + u"\", \""_s + text + u"\"\r\n"_s;
    };
    return u"1 VERSIONINFO\r\nFILEVERSION 0,1,1010,2020\r\nPRODUCTVERSION 0,1,1010,2020\r\nFILEOS 0x40004\r\n"_s
           u"FILETYPE 0x1\r\n{\r\n\tBLOCK \"StringFileInfo\"\r\n\t{\r\n\t\tBLOCK \"080404B0\"\r\n\t\t{\r\n"_s +
           value("CompanyName", t.company) + value("FileDescription", t.description) +
           value("FileVersion", t.fileVersion) + value("InternalName", t.internalName) +
           value("LegalCopyright", t.copyright) + value("OriginalFilename", t.originalFileName) +
           value("ProductName", t.productName) + value("ProductVersion", t.productVersion) +
           u"\t\t}\r\n\t}\r\n\tBLOCK \"VarFileInfo\"\r\n\t{\r\n\t\tVALUE \"Translation\", 0x0804 0x04B0\r\n\t}\r\n}\r\n"_s;
}

QString SystemKit::TrimBlanks(const QString &text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

bool SystemKit::NextLine(QString &line, const QStringList &lines, int &position) {
    if (position < 0 || position >= lines.size()) return false;
    line = lines[position++];
    return true;
}

QString SystemKit::LineKeyword(QString &line) {
    line = TrimBlanks(line);
    if (line.startsWith(u'{')) return u"{"_s;
    if (line.startsWith(u'}')) return u"}"_s;
    const QString word = line.section(u' ', 0, 0).section(u'\t', 0, 0);
    static const QStringList keywords = {u"BLOCK"_s,          u"VALUE"_s,  u"FILEVERSION"_s,
                                         u"PRODUCTVERSION"_s, u"FILEOS"_s, u"FILETYPE"_s};
    return keywords.contains(word) ? word : QString();
}

QByteArray SystemKit::KeyBytes(const QString &quoted) {
    QByteArray entry(6, '\0');
    entry += Utf16WithTerminator(Quoted(quoted));
    PadTo4(entry);
    return entry;
}

QByteArray SystemKit::CompileValueLine(const QString &line) {
    const qsizetype open = line.indexOf(u'"'), close = line.indexOf(u'"', open + 1);
    if (open < 0 || close < 0) return {};
    const QString key = line.mid(open + 1, close - open - 1);
    const qsizetype comma = line.indexOf(u',', close);
    const QString rest = comma < 0 ? QString() : line.mid(comma + 1);
    QByteArray entry = KeyBytes(u'"' + key + u'"');
    if (key == u"Translation"_s) {
        QByteArray words;
        for (const QString &number : rest.split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts))
            AppendWord(words, quint16(HexToNumber(number)));
        PutWord(entry, 2, quint16(words.size()));
        PutWord(entry, 4, 0); // binary
        entry += words;
    } else {
        const QString text = Quoted(rest);
        PutWord(entry, 2, quint16(text.size() + 1));
        PutWord(entry, 4, 1); // text
        entry += Utf16WithTerminator(text);
    }
    PadTo4(entry);
    PutWord(entry, 0, quint16(entry.size()));
    return entry;
}

void SystemKit::CompileBlock(QByteArray &out, const QStringList &lines, int &position) {
    QString line;
    while (NextLine(line, lines, position)) {
        const QString keyword = LineKeyword(line);
        if (keyword == u"}"_s) return;
        if (keyword == u"VALUE"_s) {
            out += CompileValueLine(line);
        } else if (keyword == u"BLOCK"_s) {
            QByteArray entry = KeyBytes(line);
            PutWord(entry, 4, 1);
            const int before = position;
            QString open;
            if (NextLine(open, lines, position) && LineKeyword(open) == u"{"_s)
                CompileBlock(entry, lines, position);
            else
                position = before; // a block without children
            PutWord(entry, 0, quint16(entry.size()));
            out += entry;
        }
    }
}

QByteArray SystemKit::CompileVersionScript(const QString &script) {
    QStringList lines = script.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    quint32 fileMost = 0, fileLeast = 0, productMost = 0, productLeast = 0, fileOs = 0, fileType = 0;
    QByteArray children;
    int position = 0;
    QString line;
    while (NextLine(line, lines, position)) {
        const QString keyword = LineKeyword(line);
        const QString value = TrimBlanks(line.mid(keyword.size()));
        if (keyword == u"FILEVERSION"_s)
            VersionWords(value, fileMost, fileLeast);
        else if (keyword == u"PRODUCTVERSION"_s)
            VersionWords(value, productMost, productLeast);
        else if (keyword == u"FILEOS"_s)
            fileOs = quint32(HexToNumber(value));
        else if (keyword == u"FILETYPE"_s)
            fileType = quint32(HexToNumber(value));
        else if (keyword == u"{"_s) {
            CompileBlock(children, lines, position);
            break;
        }
    }
    QByteArray out = KeyBytes(u"\"VS_VERSION_INFO\""_s);
    PutWord(out, 2, 52);
    for (quint32 word : {0xFEEF04BDu, 1u, fileMost, fileLeast, productMost, productLeast, 0x3Fu, 0u, fileOs,
                         fileType, 0u, 0u, 0u})
        AppendDword(out, word);
    out += children;
    PutWord(out, 0, quint16(out.size()));
    return out;
}

// ---- free routines ----

QByteArray BytesFromCodeList(const QString &text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'{') || !trimmed.endsWith(u'}') || trimmed.size() < 2) return {};
    QByteArray bytes;
    for (const QString &code : trimmed.mid(1, trimmed.size() - 2).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = code.trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 255) return {};
        bytes.append(char(value));
    }
    return bytes;
}

qint64 HexToNumber(const QString &text, QString *decimal, bool wantDecimal) {
    if (decimal) decimal->clear();
    QString digits = text.trimmed();
    if (digits.startsWith(u"0x"_s, Qt::CaseInsensitive)) digits.remove(0, 2);
    if (digits.isEmpty()) return 0;
    for (QChar c : digits)
        if (!c.isDigit() && !((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return 0;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok || value > qulonglong(std::numeric_limits<qint64>::max())) return 0;
    if (decimal && wantDecimal) *decimal = QString::number(value);
    return qint64(value);
}

QByteArray TextToUtf16(const QString &text) {
    return text.isEmpty() ? QByteArray() : Utf16WithTerminator(text);
}

QString Base64Encode(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

SystemKit &systemKit() {
    static SystemKit kit;
    return kit;
}
