#pragma once
// What the record windows of the counter (零售记录, 服务收费记录) do alike: the query bar, the
// records grid, the buttons with their rights and operation logs, and the layout. Each window
// says what it lists, which receipt it reprints and how a record is deleted.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "trade/counter_sale.h"

class GridControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CounterRecordsWindow : public FormWindow {
    Q_OBJECT
public:
    ~CounterRecordsWindow() override;

    void onQuery();        // 按钮_查询
    void onRefresh();      // 按钮_刷新
    void onListClosed();   // 组合框_查询项目 or 组合框_查询条件
    void onDetails();      // 按钮_明细
    void onReprint();      // 按钮_打印小票
    void onExport();       // 按钮_导出
    void onPrint();        // 按钮_打印
    void onDelete();       // 按钮_删除

    void ShowTodaysRecords();

protected:
    // The controls that both windows' .ui files name alike.
    struct Controls {
        QLabel *title;
        QWidget *queryPanel, *functionPanel;
        QComboBox *item, *condition;
        QLineEdit *keyword;
        GridControl *grid;
        QPushButton *query, *refresh, *details, *reprint, *exportButton, *print, *remove, *charge, *close;
    };
    template <class Ui>
    static Controls ControlsOf(Ui &ui) {
        return {ui.标签_顶部标题, ui.画板_查打, ui.画板_功能, ui.组合框_查询项目, ui.组合框_查询条件, ui.编辑框_关键字,
                ui.高级表格_记录, ui.按钮_查询, ui.按钮_刷新, ui.按钮_明细, ui.按钮_打印小票, ui.按钮_导出,
                ui.按钮_打印, ui.按钮_删除, ui.按钮_收费, ui.按钮_关闭};
    }
    struct Texts {
        QString caption;        // the title, and the first part of every right
        QString logPrefix;      // the first part of every operation log, and the printed title's end
        QString detailsLog;     // the log of 明细, after logPrefix
        QString detailsKind;    // what 明细 shows (LineDetailsRequest)
        QString receipt;        // the template 打印小票 prints, below the program folder
        QString deleteQuestion; // asked before 删除
    };

    using FormWindow::FormWindow;
    // After setupUi: connects the controls, opens the database and fills the query bar.
    void attach(const Controls &controls, const Texts &texts);
    virtual void listRecords(const QString &condition) = 0;
    virtual RecordDelete deleteRecord(qint64 id, const QString &logText) = 0;

    void resizeEvent(QResizeEvent *event) override;

    DbConnection conn_;
    RecordSet rs_;

private:
    bool selectedRecord(int &row, int &id) const;

    Controls controls_{};
    Texts texts_;
};
