#pragma once
// 初始数据: empties chosen groups of tables so a clinic can start from a clean database, with
// their 编号 counters back at 1, and re-links the classic formulas' lines to the drug dictionary.
// The routines stand apart from the window, so tests drive them without it.

#include <QString>
#include <QStringList>

class DbConnection;

struct InitialDataChoice {
    bool business = false;  // 业务数据
    bool dropdowns = false; // 下拉框: the values of the lists; the list roots stay
    bool drugs = false;     // 药品信息
    bool patients = false;  // 患者信息
    bool services = false;  // 服务项目
    bool any() const { return business || dropdowns || drugs || patients || services; }
};

// The tables each group empties, in the order they are cleared.
QStringList BusinessTables();

// Clears the chosen groups in one transaction, restarts the counters of the emptied tables and
// writes the log row "初始数据" (the first row of a cleared log). On false nothing has changed and
// reason says why.
bool ClearInitialData(DbConnection &connection, const InitialDataChoice &choice, QString *reason);

// Gives each classic-formula line without a drug (药品ID 0 or less) the 编号 of the first drug of
// its 药名, or 0 when no drug has that name. One transaction; false when it failed.
bool RelinkClassicFormulaLines(DbConnection &connection);
