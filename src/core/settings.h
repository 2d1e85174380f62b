#pragma once
// The program-wide settings records, filled from Config.ini at start and at login.

#include <QString>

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

DbSettings &dbSettings();
AppSettings &appSettings();
