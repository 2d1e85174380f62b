#pragma once
// 药品购进 in the mode PurchaseMode() held when it was created: "药品购进" (from a supplier) or
// "销售退货" (goods a customer brings back). Each line is a pending stock batch of the operator
// from the moment it is written; 保存 writes the voucher and binds them.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_purchase_window.h"

#include <QString>
#include <vector>

class QLineEdit;

// The drug of the line being typed: filled by a lookup, a pick from the hits or the dictionary.
struct PurchaseLineEntry {
    qint64 drugId = 0;  // 对应药品ID; 0 until a drug was looked up
    QString name;
    QString pinyin;
    QString barcode;
};

class PurchaseWindow : public FormWindow {
    Q_OBJECT
public:
    explicit PurchaseWindow(QWidget *parent = nullptr);
    ~PurchaseWindow() override;
    Ui::PurchaseWindow &ui() { return ui_; }

    QString mode() const { return mode_; }
    const PurchaseLineEntry &entry() const { return entry_; }
    void ListPendingPurchaseLines();
    void ClearPurchaseEntryFields();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onNameEdited(const QString &text);  // a character typed into 编辑框_药品名称
    void onBarcodeLookup();                   // Enter in 编辑框_药品名称
    void onPickHit();                         // double click or Enter in 高级表格_药品检索1
    void onDictionary();                      // 按钮_引用
    void onPickedDrug(const QString &text);   // 编辑框_编号 text changed
    void onLineSelected();                    // selection of 高级表格_明细1, 单选框_修改
    void onConfirm();                         // 按钮_确定
    void onSave();                            // 按钮_保存
    void onBatchImport();                     // 按钮_批量

    void takeDrug(qint64 id, const QString &name, const QString &pinyin, const QString &barcode);
    void moveFocus(QWidget *from, bool forward);
    void setLineMode(QRadioButton *radio);
    void resetVoucher();

    Ui::PurchaseWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString mode_;
    QString operator_;
    PurchaseLineEntry entry_;
    std::vector<QWidget *> entryChain_;  // the focus order of the line's boxes
    bool listing_ = false;               // the line list is being refilled
};

// The menu's 药品购进 and 销售退货 (the menu has set PurchaseMode()).
int OpenPurchaseWindow(QWidget *parent = nullptr);
