/*
 * Stands in for a camera: while FakeCamera lives, the capture factory hands out sources that draw
 * their frames. The camera holds the device names, the failure switches and the record of
 * connects, and its sources read and update it by reference. A timer advances the frame number and
 * announces a new frame.
 */
#include "support/fake_capture_source.h"

#include <QPainter>

FakeCaptureSource::FakeCaptureSource(FakeCamera &camera) : camera_(camera) {
    camera_.live = this;
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &FakeCaptureSource::advance);
}

FakeCaptureSource::~FakeCaptureSource() {
    // A newer source may have taken this place already, and its pointer must stay.
    if (camera_.live == this) camera_.live = nullptr;
}

QStringList FakeCaptureSource::DeviceNames() const {
    return camera_.names;
}

bool FakeCaptureSource::Connect(int index) {
    if (device_ >= 0) Disconnect();
    // Recorded before the checks, so failed attempts count too.
    camera_.connects.push_back(index);
    if (camera_.connectFails || index < 0 || index >= camera_.names.size()) {
        error_ = QStringLiteral("设备无法打开");
        return false;
    }
    device_ = index;
    frame_ = 0;
    if (camera_.framesFlow) timer_.start();
    emit frameChanged();
    return true;
}

void FakeCaptureSource::Disconnect() {
    if (device_ < 0) return;
    ++camera_.disconnects;
    device_ = -1;
    timer_.stop();
}

QImage FakeCaptureSource::CurrentFrame() const {
    if (device_ < 0 || !camera_.framesFlow) return {};
    return camera_.picture(device_, frame_);
}

void FakeCaptureSource::advance() {
    ++frame_;
    emit frameChanged();
}

FakeCamera::FakeCamera() {
    // The factory keeps a pointer to this camera, so the previous one is put back on destruction.
    previous_ = SetCaptureSourceFactory([this] { return std::make_unique<FakeCaptureSource>(*this); });
}

FakeCamera::~FakeCamera() {
    SetCaptureSourceFactory(std::move(previous_));
}

QImage FakeCamera::picture(int device, int frame) const {
    QImage image(frameSize, QImage::Format_RGB888);
    // The hue tells devices and frames apart: device 1, frame 3 gives 90 + 21 = 111. The remainder
    // keeps it below 360.
    image.fill(QColor::fromHsv((device * 90 + frame * 7) % 360, 160, 220));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(image.rect().adjusted(8, 8, -9, -9));
    p.drawText(image.rect(), Qt::AlignCenter,
               QStringLiteral("camera %1 frame %2").arg(device + 1).arg(frame));
    return image;
}
