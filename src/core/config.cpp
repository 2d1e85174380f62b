#include "core/config.h"

#include "clinic_version.h"
#include "core/cipher.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/ini.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSystem = QStringLiteral("System");
const QString kSettings = QStringLiteral("系统设置");
const QString kDataSeparator = QStringLiteral("|||");

[[noreturn]] void ConfigurationFault(const QString &text) {
    MessageBox(text, QStringLiteral("错误"), MessageIcon::Error);
    EndProgram();
}

// One argument of a desktop entry's Exec key: quoted, with the characters the quoting
// reserves escaped, then escaped again as a desktop-entry string, and "%" doubled.
QString DesktopExecArgument(const QString &path) {
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

} // namespace

QString ConfigPath() { return ProgramPath(QStringLiteral("Config.ini")); }

int LoadConfiguration(int rightsCheck, const QString &productTitle) {
    AppSettings &app = appSettings();
    DbSettings &db = dbSettings();
    app.productTitle = productTitle;
    app.rightsCheck = rightsCheck;
    app.configPath = ConfigPath();
    const QString &ini = app.configPath;

    if (!FileExists(ini)) ConfigurationFault(QStringLiteral("配置文件丢失！"));
    const QString data = ReadIniValue(ini, kSystem, QStringLiteral("Data"));
    if (data.isEmpty()) ConfigurationFault(QStringLiteral("配置文件丢失！"));
    const QString key = ConfigKey();
    const QString path = DecipherConfigValue(data, key);
    if (!path.contains(kDataSeparator)) ConfigurationFault(QStringLiteral("配置文件错误！"));
    db.accessPath = ProgramPath(path.section(kDataSeparator, 0, 0));

    // SQLite has no password; the setting is kept and handed on for the report bridge.
    db.accessPassword = qEnvironmentVariable("CLINIC_DB_PASSWORD");

    db.kind = ReadIniValue(ini, kSystem, QStringLiteral("Dtype"));
    db.host = DecipherConfigValue(ReadIniValue(ini, kSystem, QStringLiteral("Db_host")), key);
    db.name = DecipherConfigValue(ReadIniValue(ini, kSystem, QStringLiteral("Db_name")), key);
    db.user = DecipherConfigValue(ReadIniValue(ini, kSystem, QStringLiteral("Db_user")), key);
    db.password = DecipherConfigValue(ReadIniValue(ini, kSystem, QStringLiteral("Db_pass")), key);

    app.versionInfo.fileVersion = QStringLiteral(CLINIC_FILE_VERSION);
    app.versionInfo.productName = QStringLiteral(CLINIC_PRODUCT_NAME);
    app.versionText = app.versionInfo.fileVersion;

    app.clinicName = ReadIniValue(ini, kSettings, QStringLiteral("单位名称"));
    app.compensationPercent = ToNumber(ReadIniValue(ini, kSettings, QStringLiteral("药品补偿百分比")));
    app.clinicAddress = ReadIniValue(ini, kSettings, QStringLiteral("单位地址"));
    app.clinicPhone = ReadIniValue(ini, kSettings, QStringLiteral("联系电话"));
    app.printMode = ToInt(ReadIniValue(ini, kSettings, QStringLiteral("打印模式")));

    EnsureDesktopShortcut(productTitle, ProgramPath(ExecutableName()));
    return 0;
}

QString FirstLoginNote() {
    return u"首次登录：用户名 admin，密码为空，登录后设置新密码。"_qs;
}

bool WriteFirstConfiguration(const QString &programFolder) {
    const QString path = programFolder + QStringLiteral("/Config.ini");
    if (QFileInfo::exists(path)) return true;
    const QString text = QStringLiteral("[System]\n") + u"Data="_qs +
                         EncipherConfigValue(u"data/data.db|||"_qs, ConfigKey()) + u"\nDtype=0\n\n"_qs +
                         u"[系统设置]\n单位名称=\n单位地址=\n联系电话=\n药品补偿百分比=0\n打印模式=0\n"
                         u"司药=\n医师=\n收费=\n审核=\n登录提示="_qs + FirstLoginNote() + u"\n"_qs;
    return WriteFileBytes(path, text.toUtf8(), 0600);
}

QString DesktopFolder() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_DESKTOP_DIR");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void EnsureDesktopShortcut(const QString &productTitle, const QString &programPath) {
    const QString folder = DesktopFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    QString fileName = productTitle;
    fileName.replace(u'/', u'_');
    const QString launcher = folder + u'/' + fileName + QStringLiteral(".desktop");
    if (QFileInfo::exists(launcher) || QFileInfo(launcher).isSymLink()) return;
    if (programPath.contains(u'\n') || programPath.contains(u'\r')) return;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + productTitle +
                          QStringLiteral("\nExec=") + DesktopExecArgument(programPath) +
                          QStringLiteral("\nTerminal=false\n");
    // A launcher must be executable before a desktop starts it; a failure stays silent.
    WriteFileBytes(launcher, entry.toUtf8(), 0755);
}
