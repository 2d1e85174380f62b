#include "clinical/video_capture_window.h"

#include "platform/host.h"
#include "platform/run_directory.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

QPointer<QLineEdit> &videoCaptureTarget() {
    static QPointer<QLineEdit> target;
    return target;
}

VideoCaptureWindow::VideoCaptureWindow(QLineEdit *target, QWidget *parent)
    : FormWindow(parent), target_(target), source_(CreateCaptureSource()) {
    ui_.setupUi(this);
    setObjectName(u"视频捕捉"_s);
    ui_.视频设备->setSource(source_.get());
    connect(source_.get(), &CaptureSource::failed, this,
            [this](const QString &reason) { ui_.视频设备->setMessage(u"摄像头出错："_s + reason); });
    connect(ui_.当前视频设备, &QComboBox::activated, this, &VideoCaptureWindow::onDeviceChosen);
    connect(ui_.开启摄像头, &QPushButton::clicked, this, &VideoCaptureWindow::onOpen);
    connect(ui_.关闭摄像头, &QPushButton::clicked, this, &VideoCaptureWindow::onClose);
    connect(ui_.拍照, &QPushButton::clicked, this, &VideoCaptureWindow::onSnapshot);
    connect(ui_.退出, &QPushButton::clicked, this, &QDialog::reject);
    ListVideoDevices();
}

VideoCaptureWindow::~VideoCaptureWindow() {
    source_->Disconnect();
}

QString VideoCaptureWindow::SnapshotPath() {
    return ProgramPath(u"pai.bmp"_s);
}

void VideoCaptureWindow::ListVideoDevices() {
    ui_.当前视频设备->clear();
    const QStringList names = source_->DeviceNames();
    for (const QString &name : names)
        ui_.当前视频设备->addItem(!name.isEmpty()    ? name
                                  : names.size() < 2 ? u"未知视频设备"_s
                                                     : u"无视频设备"_s);
    if (names.isEmpty()) {
        ui_.视频设备->setMessage(u"没有找到视频设备。请连接摄像头，然后重新打开本窗口。"_s);
        showConnected(false);
        ui_.开启摄像头->setEnabled(false);
        return;
    }
    ui_.当前视频设备->setCurrentIndex(0);
    connectDevice(0);
}

void VideoCaptureWindow::connectDevice(int index) {
    const bool connected = source_->Connect(index);
    ui_.视频设备->setMessage(connected ? u"正在打开摄像头……"_s
                                       : u"摄像头无法打开："_s + source_->LastError());
    showConnected(connected);
}

void VideoCaptureWindow::showConnected(bool connected) {
    ui_.视频设备->setVisible(true);
    ui_.开启摄像头->setEnabled(!connected);
    ui_.关闭摄像头->setEnabled(connected);
    ui_.当前视频设备->setEnabled(true);
    // Without a device the snapshot stays offered: it fails with its message.
    ui_.拍照->setEnabled(true);
}

void VideoCaptureWindow::onDeviceChosen(int index) {
    if (index >= 0) connectDevice(index);
}

void VideoCaptureWindow::onOpen() {
    if (ui_.当前视频设备->currentIndex() >= 0) connectDevice(ui_.当前视频设备->currentIndex());
}

void VideoCaptureWindow::onClose() {
    source_->Disconnect();
    ui_.开启摄像头->setEnabled(true);
    ui_.当前视频设备->setEnabled(true);
    ui_.关闭摄像头->setEnabled(false);
    ui_.拍照->setEnabled(false);
    ui_.视频设备->setVisible(false);
}

void VideoCaptureWindow::onSnapshot() {
    const QString path = SnapshotPath();
    if (FileExists(path)) DeleteFile(path);
    if (!source_->IsConnected() || !SaveCurrentFrame(*source_, path)) {
        MessageBox(u"拍照失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    DeliverText(target_, path);
    accept();
}

int OpenVideoCapture(QLineEdit *target) {
    videoCaptureTarget() = target;
    VideoCaptureWindow window;
    return window.openModal();
}
