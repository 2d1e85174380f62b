#pragma once
// 身份证识别: a picture of a resident ID card from a file or the camera, read by the OCR
// service; 保存数据 hands the six texts to the opener (the patient's module window).

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_id_card_window.h"

#include <QByteArray>
#include <QPointer>

class QLineEdit;

// The opener's box that receives the recognised name, stored before the window opens.
QPointer<QLineEdit> &idCardTarget();

class IdCardWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit IdCardWindow(QLineEdit *target = idCardTarget(), QWidget *parent = nullptr);
    ~IdCardWindow() override;
    Ui::IdCardWindow &ui() { return ui_; }
    // The bytes that 读取数据 sends.
    const QByteArray &picture() const { return picture_; }

  private:
    void onPictureFile();                     // 按钮_身份证图片
    void onCamera();                          // 按钮_身份证拍照
    void onSnapshotPath(const QString &path); // 编辑框_拍照地址
    void onRecognise();                       // 按钮_读取数据
    void onHandOver();                        // 按钮_保存数据
    bool showPicture(const QByteArray &bytes);

    Ui::IdCardWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    QPointer<QLineEdit> target_;
    QByteArray picture_;
};

// Stores the return box and opens the window modally.
int OpenIdCardWindow(QLineEdit *target);
