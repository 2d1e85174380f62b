#pragma once
// The camera backend: the video inputs that Qt Multimedia finds (GStreamer on Linux), the
// chosen one started into a video sink whose latest frame is kept.

#include "platform/capture/capture_source.h"

#include <QVideoFrame>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

class CameraSource : public CaptureSource {
    Q_OBJECT
  public:
    explicit CameraSource(QObject *parent = nullptr);
    ~CameraSource() override;

    QStringList DeviceNames() const override;
    bool Connect(int index) override;
    void Disconnect() override;
    bool IsConnected() const override;
    QImage CurrentFrame() const override;
    QString LastError() const override { return error_; }

  private:
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QCamera> camera_;
    QVideoFrame frame_; // converted to an image only when asked
    QString error_;
};
