#pragma once
// The windows that ComponentForm opens but later parts of the program build. Each sets its
// opener here at start (or a test does); an opener that is not set leaves the call without a
// window, and the call returns 0 as a window closed without a result.

#include <QString>
#include <functional>

class DbConnection;
class QLineEdit;
class QWidget;
struct NestedModuleWindowParameters;

struct BookkeepingArguments {
    qint64 fundingId = 0; // 0: a new entry, which takes the seven values below
    QString direction;    // 收支
    QString ownerId;      // 对应ID as text
    QString ownerTable;   // 对应表名
    QLineEdit *returnTarget = nullptr;
    QString subject; // 科目
    double due = 0;  // 应收
    double paid = 0; // 实收
    QString payer;
    QString payee;
    QString payment; // 付款方式
    QString remark;
    // Run by the window's save inside its transaction, on its connection, right after
    // PostFundEntry wrote the row (whose 编号 it is given): the caller's own rows of the same
    // event (a visit marked charged) commit or roll back with the fund row. Returning false
    // undoes the whole save, which then tells the user it failed. May be empty.
    std::function<bool(DbConnection &connection, qint64 fundingId)> alsoInSave;
};

struct ToolWindowOpeners {
    std::function<int()> componentEditor;                                        // 组件自动化
    std::function<int(const QString &target, const QString &filter)> fileImport; // 文件导入
    std::function<int(qint64 moduleId, const QString &nameField, const QString &pinyinField)>
        dataImport;                                                                  // 数据导入
    std::function<int(const QString &kind, const QString &ownerId)> attachment;      // 附件管理
    std::function<int(const QString &mode)> dataManagement;                          // 数据管理
    std::function<int()> parameter;                                                  // 下拉参数
    std::function<int(QLineEdit *target)> videoCapture;                              // 视频捕捉
    std::function<int(QWidget *window, QLineEdit *target)> idCard;                   // 身份证识别
    std::function<int(const BookkeepingArguments &arguments)> bookkeeping;           // 收支记帐
    std::function<int()> fundChanges;                                                // 资金变动
    std::function<int(const NestedModuleWindowParameters &parameters)> nestedModule; // 模块自动化1
    std::function<int(qint64 formulaId)> formulaLines;                               // 药方明细
    std::function<int(qint64 formulaId)> classicFormula;                             // 中医名方
};

ToolWindowOpeners &toolWindowOpeners();
