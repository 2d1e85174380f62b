#pragma once
// 零售: counter sales of drugs from their stock batches ("药品零售") and goods sent back to the
// supplier ("购进退货"), chosen by RetailMode() before the window opens.

#include "core/drug_search.h"
#include "trade/counter_window.h"
#include "ui_retail_window.h"

#include <QTimer>
#include <memory>

// The batch the entry line writes its line for: picked from the search list or the stock view,
// or the own batch of the pending line loaded for 修改.
struct PickedStockRow {
    bool valid = false;
    qint64 batchId = 0;  // YD_Spkc 编号
    qint64 drugId = 0;   // 对应药品ID
    QString name;        // 药品名称
    QString spec;        // 规格
    QString unit;        // 单位
    QString origin;      // 产地
    double retailPrice = 0;
    double prescriptionPrice = 0;
    double discountPrice = 0;
    double cost = 0;   // 进价
    double stock = 0;  // 库存数量
};

class RetailWindow : public CounterWindow {
    Q_OBJECT
public:
    explicit RetailWindow(QWidget *parent = nullptr);
    Ui::RetailWindow &ui() { return ui_; }

    const QString &mode() const { return mode_; }
    const PickedStockRow &picked() const { return picked_; }

    void onNameEdited(const QString &text);  // 编辑框_药品名称, character typed
    void searchByName();                     // the search the typing asks for, at once
    void searchByBarcode();                  // Enter in 编辑框_药品名称
    void onSearchGridDown();                 // Down in 编辑框_药品名称
    void pickFromSearchGrid();               // 高级表格_药品检索: double click or Enter
    void onReference();                      // 按钮_引用
    void onBatchIdChanged(const QString &text);  // 编辑框_库存ID
    void onPriceClassChanged();              // 组合框_单价类别
    void onQuantityChanged(const QString &text);  // 编辑框_数量
    void loadSelectedLine();                 // 高级表格_明细 current cell; 单选框_修改
    void onAddChecked();                     // 单选框_添加
    void onConfirm();                        // 按钮_确定

    void ListPendingRetailLines();
    void ClearRetailEntryFields();

protected:
    void listPendingLines() override { ListPendingRetailLines(); }
    void clearEntryFields() override { ClearRetailEntryFields(); }
    QWidget *entryBox() const override;
    void deletePendingLine(qint64 id) override;
    ChargeResult chargeLines(CounterCharge &charge) override;
    QString missingPayerMessage() const override;

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool saleMode() const;
    QString searchSelect() const;
    void showSearchResult();
    void usePickedPrice();
    void forgetPick();
    void checkOnly(QRadioButton *radio);

    Ui::RetailWindow ui_;
    QString mode_;
    PickedStockRow picked_;
    QTimer searchTimer_;
    std::unique_ptr<DrugSearch> search_;  // 高级表格_药品检索's rows
};

// Opens 零售 modally in RetailMode() (the menu has checked the right and set the mode).
void OpenRetailWindow();
