#pragma once
// The rows that the module definition editor (组件自动化) writes into the local definitions
// file, and the checks they pass first. A module window runs what these rows say on the data
// database, so a module must edit a table of the schema, a component one of that table's
// columns, and every SQL text a definition carries (快捷检索, a 下拉框参数 written as SQL[...])
// must be one select that only reads: the data database itself prepares it and says what it
// would read, call and write, and whatever cannot be shown harmless is refused.

#include <QString>

class DbConnection;

struct ModuleDefinition {
    QString windowTitle; // 窗口标题
    QString moduleTitle; // 模块标题
    QString table;       // 数据库表名
    QString operations;  // 操作组件
    QString quickSearch; // 快捷检索
};

struct ComponentDefinition {
    qint64 moduleId = 0; // 对应模块ID
    QString field;       // 对应数据库字段
    QString dataType;    // 字段数据类型
    QString label;       // 组件标签标题
    QString remark;      // 备注说明
    int labelWidth = 0;
    int controlWidth = 0;
    QString dropdown;   // 下拉框参数
    QString kind;       // 组件类型
    QString passedData; // 传入数据
    bool required = false;
    bool shown = false;
    bool inGrid = false; // 报表显示
    int order = 0;       // 排序
    int gridWidth = 0;   // 表列宽
};

// Why the text may not run as a definition's list query on the data database, or empty when
// it may: one select, no comments or quoted names, reading only the business tables and the
// dropdown lists, calling only plain functions, writing and locking nothing, with at least
// minimumColumns result columns. The reason reads as the end of a sentence ("不能读取表“_Admin”").
QString ListQueryFault(DbConnection &data, const QString &sql, int minimumColumns);

// Whether a list query may read the table: a business table of the schema or the dropdown lists.
bool ListQueryMayRead(const QString &table);

// The message that refuses the module, or empty when it may be stored; the table and the quick
// search's field get the schema's spelling. storedTable is the table the row names now (empty
// for a new row): a module may keep a system table (the accounts module edits _Admin) but not
// be pointed at one.
QString CheckModuleDefinition(DbConnection &data, ModuleDefinition &module, const QString &storedTable);

// The same for a component of a module whose table is moduleTable.
QString CheckComponentDefinition(DbConnection &data, ComponentDefinition &component,
                                 const QString &moduleTable);

// The 数据库表名 of a module of the definitions file, empty when there is no such module.
QString StoredModuleTable(DbConnection &definitions, qint64 moduleId);

// Writes one row of the definitions file, every value bound: id 0 adds a row, a positive id
// changes that row. False when nothing was written (a failed statement, a row gone meanwhile).
bool SaveModuleDefinition(DbConnection &definitions, qint64 id, const ModuleDefinition &module);
bool SaveComponentDefinition(DbConnection &definitions, qint64 id, const ComponentDefinition &component);
// Deletes one _Module or _Component row; false when no row was deleted.
bool DeleteModuleDefinition(DbConnection &definitions, qint64 id);
bool DeleteComponentDefinition(DbConnection &definitions, qint64 id);
