#pragma once
// 下拉参数: the dropdown lists of the program. The left list holds the categories (the roots
// of _Parameter, named like the combo box they feed), the grid the values of the chosen one.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_parameter_window.h"

class ParameterWindow : public FormWindow {
    Q_OBJECT
  public:
    // A non-zero layout flag makes the category list 251 pixels high.
    explicit ParameterWindow(int layoutFlag = 0, QWidget *parent = nullptr);
    ~ParameterWindow() override;
    Ui::ParameterWindow &ui() { return ui_; }
    qint64 currentCategory() const { return category_; }

    void onCategorySelected(); // 列表框_类别
    void onAddCategory();      // 按钮_添加
    void onRenameCategory();   // 按钮_修改
    void onDeleteCategory();   // 按钮_删除
    void onValueSelected();    // 高级表格_ row
    void onAddMode();          // 单选框_添加
    void onConfirm();          // 按钮_确定

  private:
    void refillCategories();
    void fillGrid();
    void clearInputs();
    void showNextOrder();
    void finishCategoryChange(bool done, const QString &failure);
    bool selectedCategory(qint64 &id, QString &name);

    Ui::ParameterWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    qint64 category_ = 0;
    QString gridQuery_;
};

// Opens 下拉参数 modally (the menu has checked 下拉参数); returns when it has closed.
int OpenParameterWindow(int layoutFlag = 0);
