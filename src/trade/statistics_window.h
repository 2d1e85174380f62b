#pragma once
// What the three statistics windows (药品销售统计, 服务收费统计, 药品利润统计) do alike: the detail
// mode with its query bar, the summary mode with the named periods, export, print and layout.
// Each window gives its controls and says which statistics it is; the lists and summaries
// themselves are the plain functions of statistics.h.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "trade/statistics.h"

class GridControl;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class StatisticsWindow : public FormWindow {
    Q_OBJECT
public:
    ~StatisticsWindow() override;
    StatisticsKind kind() const { return kind_; }

    void onDetailMode();    // 单选框_明细
    void onSummaryMode();   // 单选框_汇总
    void onListClosed();    // 组合框_查询项目 or 组合框_查询条件
    void onQuery();         // 按钮_查询
    void onRefresh();       // 按钮_刷新
    void onPeriodClosed();  // 组合框_时间段
    bool onSummary();       // 按钮_汇总查询; false when it failed
    void onExport();        // 按钮_导出
    void onPrint();         // 按钮_打印

    // The controls that the three .ui files name alike; the doctor box only in 药品销售统计.
    struct Controls {
        QLabel *title;
        QWidget *optionsPanel, *queryPanel, *summaryPanel, *functionPanel;
        QRadioButton *detailMode, *summaryMode;
        QComboBox *item, *condition;
        QLineEdit *keyword;
        QPushButton *query, *refresh;
        QComboBox *period;
        QDateTimeEdit *from, *to;
        QLineEdit *doctor;
        QPushButton *summary, *exportButton, *print, *close;
        GridControl *grid;
    };
    template <class Ui>
    static Controls ControlsOf(Ui &ui, GridControl *grid, QLineEdit *doctor = nullptr) {
        return {ui.标签_顶部标题, ui.画板_选项, ui.画板_查打, ui.画板_汇总, ui.画板_功能, ui.单选框_明细, ui.单选框_汇总,
                ui.组合框_查询项目, ui.组合框_查询条件, ui.编辑框_关键字, ui.按钮_查询, ui.按钮_刷新, ui.组合框_时间段,
                ui.日期框1, ui.日期框2, doctor, ui.按钮_汇总查询, ui.按钮_导出, ui.按钮_打印, ui.按钮_关闭, grid};
    }
    const Controls &controls() const { return controls_; }

protected:

    StatisticsWindow(StatisticsKind kind, QWidget *parent);
    // After setupUi: connects the controls, opens the database, fills the lists and lists
    // today's lines.
    void attach(const Controls &controls);

    void resizeEvent(QResizeEvent *event) override;

    DbConnection conn_;
    RecordSet rs_;

private:
    StatisticsKind kind_;
    QString caption_;  // the title, the print title and the first part of every right and log
    Controls controls_{};
};
