#pragma once
// The program-wide settings records, filled from Config.ini at start and at login.

#include <QString>
#include <functional>

struct DbSettings {
    QString kind;  // Config.ini Dtype: "0" the SQLite file, anything else PostgreSQL
    QString accessPath;      // absolute path of the SQLite file
    QString accessPassword;  // kept and handed on; SQLite has none
    QString host;
    QString name;
    QString user;
    QString password;
    bool isFile() const { return kind == QStringLiteral("0"); }
};

// The texts of the program file's version block.
struct VersionInfo {
    QString fileVersion;  // first field: caption and about window
    QString productName;  // eighth field: title of the connection error
};

struct AppSettings {
    // The logged-in account.
    QString account;      // the login name, written to the log as 操作员
    QString department;   // 科室
    QString personName;   // 姓名
    int accountId = 0;    // 编号, printed as the cashier number
    QString allRights;    // 全部权限, "是" = all rights
    QString rights;       // 权限, comma-separated operation names
    // The clinic.
    QString clinicName;     // 单位名称
    QString clinicAddress;  // 单位地址
    QString clinicPhone;    // 联系电话
    double compensationPercent = 0;  // 药品补偿百分比
    // The program.
    QString versionText;
    int rightsCheck = 0;
    VersionInfo versionInfo;
    QString configPath;
    int startFlag = 0;
    QString productTitle;
    int printMode = 0;  // 0 preview, 1 print, 2 edit
};

// The file downloader's settings, filled by the program update before a download. The
// defaults are the start-up values; no transfer user or password is built in.
struct TransferSettings {
    int enabled = 1;
    QString link;       // the download address
    QString localFile;  // where the download goes
    QString user;
    QString password;
    int resume = 1;
    int overwrite = 0;
    int connectTimeoutMs = 20000;
    int sendTimeoutMs = 20000;
    int receiveTimeoutMs = 20000;
    int retryIntervalMs = 1000;
    int bufferSize = 20480;
    int blockSize = 1024;
    QString referrer;
    int followRedirects = 1;
    QString fileTypes = QStringLiteral(".exe|.rar|.zip|.gif|.jpg|.mp3|.rm");
    int retries = 0;
    // Download events: (event, value); 3 is the total size, 4 the end.
    std::function<void(int, qint64)> callback;
};

DbSettings &dbSettings();
AppSettings &appSettings();
TransferSettings &transferSettings();
