#pragma once
// SystemKit: process and instance helpers, file types, the restart and the version-block
// compiler, on Linux. Processes are read from /proc; file types are XDG shared-mime-info
// packages, .desktop files and mimeapps.list under XDG_DATA_HOME and XDG_CONFIG_HOME; a
// program is only ever started by its path with an argument list (through the UI host), never
// through a shell, and nothing kills a process by its name. Nothing here shows a message:
// failures give empty texts, 0 or false.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// The eight texts of a version block, in their customary order.
struct VersionTexts {
    QString company;
    QString description;
    QString fileVersion;
    QString internalName;
    QString copyright;
    QString originalFileName;
    QString productName;
    QString productVersion;
};

class SystemKit {
  public:
    // True when the process (useId false: this one) seems to run from inside an archive: its
    // parent was started with a .zip or .rar file as its last argument.
    bool IsRunFromArchive(qint64 processId = 0, bool useId = false) const;

    // The first call for a name (per user) marks this process as its instance; a later process
    // calling with the same name asks the first to bring its window up (when it gives a window
    // itself) and ends. A mark left by a process that died is taken over.
    void EnsureSingleInstance(QWidget *window, const QString &name);

    // Deletes the program file, then ends the program.
    [[noreturn]] void DeleteOwnExecutable();

    // Registers the extensions ("|"-separated, no dots) as one file type opened by the program
    // (empty: this program), with its icon (empty: the program), description and type name
    // (empty: the extensions joined by "-"). Extensions that cannot stand in a file pattern are
    // skipped.
    void RegisterFileType(const QString &program, const QString &extensions, const QString &icon,
                          const QString &description, const QString &type);
    void UnregisterFileType(const QString &extensions);
    // -1: the extension is not registered; 0: its program is missing, or another than the one
    // given; 1: registered (to the given program when one is given).
    int IsFileTypeRegistered(const QString &extension, const QString &program = {}) const;

    // A program text as a registry or command holds it ("\"%HOME%/x\" ,0") as one absolute,
    // canonical path: the quoted part, a leading %NAME% replaced from the environment, "%",
    // line breaks and what follows a "," dropped.
    QString NormalisePath(const QString &path) const;

    // Starts this program again with its arguments (after the delay when the flag is set) and
    // ends this one. False, and the program goes on, when it could not be started.
    bool RestartProgram(int delaySeconds, bool delay);

    // The version-information script with the eight texts filled in (each placeholder once).
    static QString VersionScript(const VersionTexts &texts);
    // The binary version resource the script describes.
    static QByteArray CompileVersionScript(const QString &script);
    // Compiles the lines after a "{" up to its "}" into out.
    static void CompileBlock(QByteArray &out, const QStringList &lines, int &position);
    // The line at the position (and the position moves on); false past the end.
    static bool NextLine(QString &line, const QStringList &lines, int &position);
    // Trims the line and returns its keyword: "{", "}", "BLOCK", "VALUE", "FILEVERSION",
    // "PRODUCTVERSION", "FILEOS", "FILETYPE", or empty.
    static QString LineKeyword(QString &line);
    static QByteArray CompileValueLine(const QString &line);
    // The entry header (6 bytes, zero) and the text between the first and last double quote as
    // UTF-16 with its terminator, padded to a multiple of 4 bytes.
    static QByteArray KeyBytes(const QString &quoted);
    static QString TrimBlanks(const QString &text);
};

// Deletes the file, then ends the program (the work of DeleteOwnExecutable).
[[noreturn]] void DeleteExecutableAndEnd(const QString &path);

qint64 ParentProcessId(qint64 processId);
QString ProcessModulePath(qint64 processId);
// The arguments a process was started with, its program first; empty on failure.
QStringList ProcessArguments(qint64 processId);
// Those arguments as one command line, each holding a blank or a quote put in double quotes.
QString RemoteCommandLine(qint64 processId);
// The XDG folder standing in for a shell special folder number (0 desktop, 5 documents, 26 the
// configuration folder, 40 home ...); empty where Linux has none (36, the Windows folder).
QString ShellFolderPath(int folder);
// Whether the parent's arguments (after its program) name an archive as their last one.
bool LooksRunFromArchive(const QStringList &parentArguments);

// "{101,120,112}" gives "exp"; a text not in braces, or with a code that is no byte, gives "".
QByteArray BytesFromCodeList(const QString &text);
// Hexadecimal digits (either case, "0x" allowed) as a number, and as decimal text when wanted;
// 0 and "" for a text that is no hexadecimal number or exceeds 63 bits.
qint64 HexToNumber(const QString &text, QString *decimal = nullptr, bool wantDecimal = false);
// UTF-16 (little-endian) with the terminator; "" gives no bytes.
QByteArray TextToUtf16(const QString &text);
QString Base64Encode(const QByteArray &bytes);

SystemKit &systemKit();
