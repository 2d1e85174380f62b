#include "platform/capture/camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

CameraSource::CameraSource(QObject *parent)
    : CaptureSource(parent), session_(std::make_unique<QMediaCaptureSession>()),
      sink_(std::make_unique<QVideoSink>()) {
    session_->setVideoSink(sink_.get());
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        frame_ = frame;
        emit frameChanged();
    });
}

CameraSource::~CameraSource() {
    Disconnect();
}

QStringList CameraSource::DeviceNames() const {
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names << device.description();
    return names;
}

bool CameraSource::Connect(int index) {
    Disconnect();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size()) {
        error_ = QStringLiteral("no such device");
        return false;
    }
    camera_ = std::make_unique<QCamera>(devices[index]);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        error_ = text;
        emit failed(text);
    });
    session_->setCamera(camera_.get());
    camera_->start();
    if (camera_->error() != QCamera::NoError) {
        error_ = camera_->errorString();
        Disconnect();
        return false;
    }
    error_.clear();
    return true;
}

void CameraSource::Disconnect() {
    if (camera_) {
        camera_->stop();
        session_->setCamera(nullptr);
        camera_.reset();
    }
    frame_ = QVideoFrame();
}

bool CameraSource::IsConnected() const {
    return camera_ != nullptr;
}

QImage CameraSource::CurrentFrame() const {
    return frame_.isValid() ? frame_.toImage() : QImage();
}
