#include "admin/parameter_window.h"

#include "admin/component_form.h"
#include "admin/parameter_lists.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

namespace {

const QString Prompt = u"提示"_s;
const QString CategoryTitle = u"类别管理"_s;
const QString CategoryPrompt = u"类别名称"_s;

} // namespace

ParameterWindow::ParameterWindow(int layoutFlag, QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    ui_.单选框_添加->setChecked(true);
    SetInputMode(ui_.编辑框_排序, 8);
    ConnectWindowDatabase(conn_, rs_);
    refillCategories();
    fillGrid();
    showNextOrder();
    if (layoutFlag != 0) ui_.列表框_类别->resize(ui_.列表框_类别->width(), 251);

    connect(ui_.列表框_类别, &QListWidget::currentRowChanged, this, &ParameterWindow::onCategorySelected);
    connect(ui_.按钮_添加, &QPushButton::clicked, this, &ParameterWindow::onAddCategory);
    connect(ui_.按钮_修改, &QPushButton::clicked, this, &ParameterWindow::onRenameCategory);
    connect(ui_.按钮_删除, &QPushButton::clicked, this, &ParameterWindow::onDeleteCategory);
    connect(ui_.高级表格_, &GridControl::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous) onValueSelected();
    });
    connect(ui_.单选框_添加, &QRadioButton::clicked, this, &ParameterWindow::onAddMode);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &ParameterWindow::onConfirm);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
}

ParameterWindow::~ParameterWindow() {
    CloseWindowDatabase(conn_, rs_);
}

// RefillParameterCategories: the roots as items (编号 in the item), the first one current.
void ParameterWindow::refillCategories() {
    QListWidget *list = ui_.列表框_类别;
    const QSignalBlocker quiet(list);
    list->clear();
    if (rs_.Open(u"select 编号,名称 from _Parameter where 显示='是' and 父节点=0 order by 排序,编号"_s)) {
        for (int row = 0; row < rs_.RecordCount(); ++row) {
            auto *item = new QListWidgetItem(rs_.TextAt(row, 1), list);
            item->setData(Qt::UserRole, ToInt(rs_.TextAt(row, 0)));
        }
        rs_.Close();
    }
    list->setCurrentRow(list->count() ? 0 : -1);
    category_ = list->count() ? list->item(0)->data(Qt::UserRole).toLongLong() : 0;
}

void ParameterWindow::fillGrid() {
    // 编号 after 排序: equal positions list in the same order on both databases.
    gridQuery_ = u"select 编号,名称,排序 from _Parameter where 显示='是' and 父节点="_s +
                 QString::number(category_) + u" order by 排序,编号"_s;
    FillGridFromSql(rs_, gridQuery_, *ui_.高级表格_, u"60,180,60"_s, u"1,1,1"_s, {}, {});
}

void ParameterWindow::clearInputs() {
    ui_.编辑框_名称->clear();
    ui_.编辑框_排序->clear();
}

// The grid's row count, header included: the position after the last value.
void ParameterWindow::showNextOrder() {
    ui_.编辑框_排序->setText(QString::number(ui_.高级表格_->RowCount()));
}

bool ParameterWindow::selectedCategory(qint64 &id, QString &name) {
    const QListWidgetItem *item = ui_.列表框_类别->currentItem();
    id = item ? item->data(Qt::UserRole).toLongLong() : 0;
    name = item ? item->text() : QString();
    if (id > 0) return true;
    MessageBox(u"未选择类别"_s, appSettings().versionInfo.productName + u"运行错误"_s, MessageIcon::Error);
    return false;
}

void ParameterWindow::onCategorySelected() {
    const QListWidgetItem *item = ui_.列表框_类别->currentItem();
    if (!item) return;
    category_ = item->data(Qt::UserRole).toLongLong();
    fillGrid();
    showNextOrder();
}

// After a category change: the list again from the first category, or the failure told.
void ParameterWindow::finishCategoryChange(bool done, const QString &failure) {
    if (!done) {
        MessageBox(failure, Prompt, MessageIcon::Error);
        return;
    }
    refillCategories();
    fillGrid();
    showNextOrder();
}

void ParameterWindow::onAddCategory() {
    const std::optional<QString> name = host().inputBox(CategoryPrompt, CategoryTitle);
    if (!name) return;
    finishCategoryChange(AddParameterCategory(conn_, *name) > 0, u"数据保存失败！"_s);
}

void ParameterWindow::onRenameCategory() {
    qint64 id = 0;
    QString name;
    if (!selectedCategory(id, name)) return;
    const std::optional<QString> renamed = host().inputBox(CategoryPrompt, CategoryTitle, name);
    if (!renamed) return;
    finishCategoryChange(RenameParameterCategory(conn_, id, *renamed), u"数据保存失败！"_s);
}

void ParameterWindow::onDeleteCategory() {
    qint64 id = 0;
    QString name;
    if (!selectedCategory(id, name)) return;
    // The category's values go with it: the right of deleting a value is asked.
    if (!CheckRight(u"常用数值_删除"_s)) return;
    if (MessageBox(u"将删除该分类及所含数据，确定要删除该条数据吗？"_s, Prompt, MessageIcon::Question,
                   MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    finishCategoryChange(DeleteParameterCategory(conn_, id), u"数据删除失败！"_s);
}

void ParameterWindow::onValueSelected() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_, row, id)) return;
    ui_.单选框_修改->setChecked(true);
    ui_.编辑框_名称->setText(ui_.高级表格_->CellText(row, 1));
    ui_.编辑框_排序->setText(ui_.高级表格_->CellText(row, 2));
}

void ParameterWindow::onAddMode() {
    clearInputs();
    ui_.编辑框_名称->setFocus();
}

void ParameterWindow::onConfirm() {
    const std::pair<QLineEdit *, QString> required[] = {{ui_.编辑框_名称, u"名称"_s},
                                                        {ui_.编辑框_排序, u"排序"_s}};
    for (const auto &[box, label] : required) {
        if (box->text().isEmpty()) {
            box->setFocus();
            MessageBox(label + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
            return;
        }
    }
    int row = 0, selected = 0;
    qint64 id = 0;
    if (ui_.单选框_删除->isChecked()) {
        if (!CheckRight(u"常用数值_删除"_s)) return;
        const bool found = GetSelectedRowId(*ui_.高级表格_, row, selected);
        if (MessageBox(u"确定要删除该条数据吗？"_s, Prompt, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return;
        if (!found || selected <= 0) {
            MessageBox(u"请在表格选取要删除的数据！"_s, Prompt, MessageIcon::Error);
            return;
        }
        if (!DeleteParameterValue(conn_, selected)) {
            MessageBox(u"数据删除失败！"_s, Prompt, MessageIcon::Error);
            return;
        }
        fillGrid();
        ui_.单选框_添加->setChecked(true);
        clearInputs();
        return;
    }
    if (ui_.单选框_修改->isChecked()) {
        if (!CheckRight(u"常用数值_修改"_s)) return;
        if (GetSelectedRowId(*ui_.高级表格_, row, selected)) id = selected;
    } else if (!CheckRight(u"常用数值_添加"_s)) {
        return;
    }
    // A value needs its list: with no category it would become a category itself.
    if (category_ <= 0) {
        MessageBox(u"未选择类别"_s, appSettings().versionInfo.productName + u"运行错误"_s,
                   MessageIcon::Error);
        return;
    }
    if (!SaveParameterValue(conn_, id, category_, ui_.编辑框_名称->text(),
                            int(ToInt(ui_.编辑框_排序->text())))) {
        MessageBox(u"数据保存失败！"_s, Prompt, MessageIcon::Error);
        return;
    }
    ui_.单选框_添加->setChecked(true);
    clearInputs();
    fillGrid();
    if (id == 0) showNextOrder();
}

int OpenParameterWindow(int layoutFlag) {
    ParameterWindow window(layoutFlag);
    return window.openModal();
}
