#pragma once
// 收支记帐: one fund-ledger row entered or edited by hand, from bookkeepingRequest(); the save
// posts it through the ledger and hands the running balance back into the caller's box.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_bookkeeping_window.h"

struct BookkeepingArguments;

class BookkeepingWindow : public FormWindow {
    Q_OBJECT
public:
    explicit BookkeepingWindow(QWidget *parent = nullptr);
    ~BookkeepingWindow() override;
    Ui::BookkeepingWindow &ui() { return ui_; }
    int sign() const { return sign_; }

    void onSave();  // 按钮_保存

private:
    void showDirection(const QString &direction);
    bool refuseEmpty();

    Ui::BookkeepingWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    int sign_ = 1;
};

// Stores the arguments in bookkeepingRequest() and opens 收支记帐 modally; 1 when an entry was
// saved, 0 when the window was closed without one.
int OpenBookkeepingWindow(const BookkeepingArguments &arguments);
