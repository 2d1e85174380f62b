#pragma once
// 药品明细: the lines of one YD_Zd record, its drug lines or, from the service charge records,
// its service lines.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_line_details_window.h"

// What the opener of 药品明细 sets before it opens the window; both values every time.
struct LineDetailsRequest {
    QString recordId;  // YD_Zd 编号
    QString lineKind;  // "服务收费" for service lines; anything else means drug lines
};
LineDetailsRequest &lineDetailsRequest();

class LineDetailsWindow : public FormWindow {
    Q_OBJECT
public:
    // Reads lineDetailsRequest() once.
    explicit LineDetailsWindow(QWidget *parent = nullptr);
    ~LineDetailsWindow() override;
    Ui::LineDetailsWindow &ui() { return ui_; }
    bool serviceLines() const { return serviceLines_; }

private:
    Ui::LineDetailsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    bool serviceLines_ = false;
};

// Opens 药品明细 modally for lineDetailsRequest().
void OpenLineDetails(QWidget *parent = nullptr);
