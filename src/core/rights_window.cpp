/*
 * Shows every right name as a checkable row for one account and writes the ticked ones back to its
 * _Admin row. The constructor reads the account's stored rights, then the modules, and then adds
 * the rows, each ticked according to RightAllowed. Column 2 of a row holds the full right name and
 * is what ticking, listing and saving work on; the first two columns are for display. Saving joins
 * the ticked names with commas, the form RightAllowed splits again.
 */
#include "core/rights_window.h"

#include "core/db_routines.h"
#include "core/rights.h"
#include "platform/host.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRightColumn = 2;
}

RightsWindow::RightsWindow(int accountId, QWidget *parent) : FormWindow(parent), accountId_(accountId) {
    ui_.setupUi(this);
    setObjectName(u"权限管理"_s);
    connect(ui_.按钮_保存, &QPushButton::clicked, this, &RightsWindow::onSave);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    ConnectWindowDatabase(conn_, rs_);
    // The stored rights must be read before the first addRow, which takes the tick state from
    // rights_ and allRights_. If the account is not found both stay empty and the rows start
    // unticked.
    if (rs_.Open(u"select * from _Admin where 编号=?"_s, {accountId_}) && !rs_.Eof()) {
        rights_ = rs_.ReadText(u"权限"_s);
        allRights_ = rs_.ReadText(u"全部权限"_s);
    }
    rs_.Close();

    struct ModuleRows {
        QString title;
        QStringList operations;
    };
    std::vector<ModuleRows> modules;
    // Collects the names the modules bring so that the fixed list can leave them out; this is why
    // the modules are read in full before any row is added.
    QSet<QString> moduleRights;
    ConnectWindowDatabase(moduleConn_, moduleRs_, u"0"_s);
    if (moduleRs_.Open(u"select * from _Module where 操作组件<>'' order by 编号"_s)) {
        for (; !moduleRs_.Eof(); moduleRs_.MoveNext()) {
            const QString title = moduleRs_.ReadText(u"窗口标题"_s);
            const QString operations = moduleRs_.ReadText(u"操作组件"_s);
            ModuleRows rows{title, {}};
            // Only a value with a comma is taken as a list: "查询,打印" gives two operation rows below
            // the title, while a value without a comma gives the title row alone.
            if (operations.contains(u',')) rows.operations = operations.split(u',', Qt::SkipEmptyParts);
            moduleRights.insert(title);
            for (const QString &op : rows.operations)
                moduleRights.insert(title + u'_' + op);
            modules.push_back(rows);
        }
    }
    moduleRs_.Close();

    // A name that a module also carries is listed once, with its module.
    for (const QString &name : FixedRightNames())
        if (!moduleRights.contains(name)) addRow(name, {}, name);
    for (const ModuleRows &module : modules) {
        addRow(module.title, {}, module.title);
        for (const QString &op : module.operations)
            addRow({}, op, module.title + u'_' + op);
    }
    ui_.超级列表框_权限->setColumnWidth(0, 150);
    ui_.超级列表框_权限->setColumnWidth(1, 70);
}

RightsWindow::~RightsWindow() {
    CloseWindowDatabase(moduleConn_, moduleRs_);
    CloseWindowDatabase(conn_, rs_);
}

void RightsWindow::addRow(const QString &title, const QString &operation, const QString &right) {
    // Constructing the item with the tree as parent appends it and hands its ownership to the
    // tree.
    auto *item = new QTreeWidgetItem(ui_.超级列表框_权限, {title, operation, right});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // With 全部权限 "是" each row starts ticked, whatever 权限 holds.
    item->setCheckState(0, RightAllowed(right, rights_, allRights_) ? Qt::Checked : Qt::Unchecked);
}

QStringList RightsWindow::rowRights() const {
    QStringList rights;
    for (int i = 0; i < ui_.超级列表框_权限->topLevelItemCount(); ++i)
        rights << ui_.超级列表框_权限->topLevelItem(i)->text(kRightColumn);
    return rights;
}

// Changes each row that carries the name; a name no row has is ignored.
void RightsWindow::setTicked(const QString &right, bool ticked) {
    for (int i = 0; i < ui_.超级列表框_权限->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui_.超级列表框_权限->topLevelItem(i);
        if (item->text(kRightColumn) == right) item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void RightsWindow::onSave() {
    QStringList ticked;
    // The names of all rows, ticked or not. This tells a right the user has just unticked, which
    // must go, from one the list never offered, which stays.
    const QStringList shown = rowRights();
    for (int i = 0; i < ui_.超级列表框_权限->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui_.超级列表框_权限->topLevelItem(i);
        const QString right = item->text(kRightColumn);
        // Two rows can carry the same right name; it is stored once, and one ticked row is enough
        // to grant it.
        if (item->checkState(0) == Qt::Checked && !right.isEmpty() && !ticked.contains(right))
            ticked << right;
    }
    // Rights that no row offers (a module since removed, a name from elsewhere) are kept.
    for (const QString &kept : rights_.split(u',', Qt::SkipEmptyParts))
        if (!shown.contains(kept) && !ticked.contains(kept)) ticked << kept;

    bool written = false;
    // The row is read afresh for the update. If it is gone or cannot be opened, written stays
    // false and the failure message follows. Only 权限 is written; 全部权限 is left as it is.
    if (rs_.Open(u"select * from _Admin where 编号=?"_s, {accountId_}) && !rs_.Eof()) {
        rs_.WriteText(u"权限"_s, ticked.join(u','));
        written = rs_.Update();
    }
    rs_.Close();
    if (!written) {
        MessageBox(u"更新失败！"_s, u"错误"_s, MessageIcon::Error);
        // Returning without accept() keeps the window open with its ticks, so the user can try
        // again.
        return;
    }
    // Logged only after the update succeeded; the result is ignored, so a failed log entry does
    // not turn the save into a failure.
    WriteOperationLog(u"权限管理-更新数据"_s, conn_);
    MessageBox(u"更新成功！"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

void OpenRightsWindow(int accountId) {
    RightsWindow window(accountId);
    window.openModal();
}
