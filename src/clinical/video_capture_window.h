#pragma once
// 视频捕捉: the live picture of a camera, the choice of the device and one snapshot into
// "pai.bmp" in the program folder, whose path goes into the opener's return box.

#include "platform/capture/capture_source.h"
#include "platform/form_window.h"
#include "ui_video_capture_window.h"

#include <QPointer>
#include <memory>

class QLineEdit;

// The opener's box that receives the snapshot path, stored before the window opens.
QPointer<QLineEdit> &videoCaptureTarget();

class VideoCaptureWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit VideoCaptureWindow(QLineEdit *target = videoCaptureTarget(), QWidget *parent = nullptr);
    ~VideoCaptureWindow() override;
    Ui::VideoCaptureWindow &ui() { return ui_; }
    // The snapshot file.
    static QString SnapshotPath();

  private:
    void ListVideoDevices();
    void connectDevice(int index);
    void onDeviceChosen(int index); // 当前视频设备 closed on a choice
    void onOpen();                  // 开启摄像头
    void onClose();                 // 关闭摄像头
    void onSnapshot();              // 拍照
    void showConnected(bool connected);

    Ui::VideoCaptureWindow ui_;
    QPointer<QLineEdit> target_;
    std::unique_ptr<CaptureSource> source_;
};

// Stores the return box and opens the window modally.
int OpenVideoCapture(QLineEdit *target);
