#pragma once
// 组件自动化: the editor of the module definitions, _Module rows on the page 模块 and the
// _Component rows of one module on the page 组件. The rows live in the local definitions file
// in either database mode; the SQL texts they carry are checked on the data database, where
// the module windows run them.

#include "admin/definition_editing.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_component_editor_window.h"

class ComponentEditorWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit ComponentEditorWindow(QWidget *parent = nullptr);
    ~ComponentEditorWindow() override;
    Ui::ComponentEditorWindow &ui() { return ui_; }

    qint64 currentModule() const { return currentModule_; }
    qint64 moduleRowId() const { return moduleRow_; }
    qint64 componentRowId() const { return componentRow_; }

    void onModuleRowSelected();    // 高级表格_模块 row, 单选框_模块修改
    void onModuleAdd();            // 单选框_模块添加
    void onModuleSave();           // 按钮_模块保存
    void onModuleChosen();         // 组合框_模块 list closed
    void onComponentRowSelected(); // 高级表格_组件 row, 单选框_组件修改
    void onComponentAdd();         // 单选框_组件添加
    void onComponentConfirm();     // 按钮_组件确定

  private:
    void fillModuleGrid();
    void showComponents();
    void fillComponentGrid();
    void clearModuleInputs();
    void clearComponentInputs();
    bool deleteAsked(bool (*remove)(DbConnection &, qint64), qint64 &id);
    void refuse(const QString &message);

    Ui::ComponentEditorWindow ui_;
    DbConnection conn_; // the definitions: always the local file
    RecordSet rs_;
    DbConnection data_; // the configured database, where the definitions' SQL will run
    RecordSet dataRs_;
    qint64 currentModule_ = 0;
    qint64 moduleRow_ = 0;
    qint64 componentRow_ = 0;
    QString componentQuery_;
    ComponentDefinition buffer_;
};

// Opens 组件自动化 modally (the menu has checked 自动化编辑); returns when it has closed.
int OpenComponentEditorWindow();
