#pragma once
// A camera for tests: while a FakeCamera lives, every new camera window gets a source with its
// device names, whose connected device yields a generated picture (a colour field with the
// device number and a frame counter). Switches make connecting fail or keep the frames from
// coming; the connects and disconnects are recorded. Link clinic_fake_capture.

#include "platform/capture/capture_source.h"

#include <QSize>
#include <QStringList>
#include <QTimer>
#include <vector>

class FakeCamera;

class FakeCaptureSource : public CaptureSource {
    Q_OBJECT
  public:
    explicit FakeCaptureSource(FakeCamera &camera);
    ~FakeCaptureSource() override;
    QStringList DeviceNames() const override;
    bool Connect(int index) override;
    void Disconnect() override;
    bool IsConnected() const override { return device_ >= 0; }
    QImage CurrentFrame() const override;
    QString LastError() const override { return error_; }
    // The next picture, as a running camera would deliver it.
    void advance();

  private:
    FakeCamera &camera_;
    int device_ = -1;
    int frame_ = 0;
    QString error_;
    QTimer timer_;
};

class FakeCamera {
  public:
    FakeCamera();
    ~FakeCamera();
    FakeCamera(const FakeCamera &) = delete;
    FakeCamera &operator=(const FakeCamera &) = delete;

    QStringList names{QStringLiteral("测试摄像头")};
    bool connectFails = false;
    bool framesFlow = true;
    QSize frameSize{320, 240};

    std::vector<int> connects; // the 0-based devices connected, in order
    int disconnects = 0;
    FakeCaptureSource *live = nullptr; // the source of the open window, if any
    // The picture the device shows at a frame number (what a snapshot must hold).
    QImage picture(int device, int frame) const;

  private:
    CaptureSourceFactory previous_;
};
