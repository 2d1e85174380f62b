#pragma once
// What the two tills, 零售 and 服务收费, do alike: the payer and the payment boxes with their
// keys, taking the money and printing the receipt, deleting and writing pending lines, the
// Escape key and the layout. Each till says what its lines are and how they are charged.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "trade/counter_sale.h"

class CounterKeys;
class GridControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CounterWindow : public FormWindow {
    Q_OBJECT
public:
    ~CounterWindow() override;

    const QString &pendingTotal() const { return pendingTotal_; }
    const QString &payerId() const { return payerId_; }
    const QString &payerName() const { return payerName_; }
    qint64 lastChargedId() const { return lastChargedId_; }

    bool onCharge();                             // 按钮_收款; true when charged
    void onPrint();                              // 按钮_打印
    void onChangePayer();                        // 按钮_更换患者
    void onPayerIdChanged(const QString &text);  // 编辑框_患者ID

protected:
    // The controls that both tills' .ui files name alike.
    struct Controls {
        QLabel *title;
        QWidget *topPanel, *sidePanel;
        GridControl *lines;
        QRadioButton *add;
        QLineEdit *due, *paid, *payer, *cashier, *payerId;
        QComboBox *paymentMethod;
        QPlainTextEdit *note;
        QPushButton *charge, *print, *changePayer;
    };
    template <class Ui>
    static Controls ControlsOf(Ui &ui) {
        return {ui.标签_顶部标题, ui.画板1,        ui.画板2,           ui.高级表格_明细, ui.单选框_添加,
                ui.编辑框_应收,   ui.编辑框_实收,  ui.编辑框_付款人,   ui.编辑框_收款人, ui.编辑框_患者ID,
                ui.组合框_付款方式, ui.编辑框_备注, ui.按钮_收款,       ui.按钮_打印,     ui.按钮_更换患者};
    }

    using FormWindow::FormWindow;
    // After setupUi: the caption (title and first part of the rights) and the receipt template;
    // connects the payment buttons and opens the database.
    void attach(const Controls &controls, const QString &caption, const QString &receipt);
    // The cashier, the default payer and the payment methods.
    void showPayment();
    // The keys of the payment boxes (Down and Up move on, Down in 备注 prints), 实收 decimal only.
    void setUpPaymentKeys();

    // The pending lines listed again, the entry boxes cleared, the entry box focused.
    virtual void listPendingLines() = 0;
    virtual void clearEntryFields() = 0;
    virtual QWidget *entryBox() const = 0;
    virtual void deletePendingLine(qint64 id) = 0;
    virtual ChargeResult chargeLines(CounterCharge &charge) = 0;
    virtual QString missingPayerMessage() const;

    // Empty text: the box focused and "<label>不能为空！".
    bool requireEntry(const QString &text, QWidget *box, const QString &label);
    // 单选框_删除 with 按钮_确定: the selected pending line, once confirmed.
    void deleteSelectedLine();
    // After a pending line was added or changed (or not).
    void finishLineWrite(bool written);
    // The total of the pending lines from the grid's totals row, into 应收 and 实收.
    void showPendingTotal(int totalColumn);

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    DbConnection conn_;
    RecordSet rs_;
    QString operator_;         // the operator's 姓名: owner of the pending lines
    qint64 loadedLineId_ = 0;  // the pending line loaded for 修改
    CounterKeys *keys_ = nullptr;

private:
    Controls controls_{};
    QString caption_;
    QString receipt_;
    QString pendingTotal_ = QStringLiteral("0");
    QString payerId_;
    QString payerName_;
    qint64 lastChargedId_ = 0;
    QString lastPaidText_;
};
