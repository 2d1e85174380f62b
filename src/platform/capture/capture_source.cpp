/*
 * Decides which capture source a new window gets through one process-wide factory slot, and writes
 * a source's current frame to disk.
 */
#include "platform/capture/capture_source.h"

#include "platform/capture/camera_source.h"

namespace {

CaptureSourceFactory &factory() {
    // Built on first use, so setting a factory during static initialisation of another file works
    // too.
    static CaptureSourceFactory f;
    return f;
}

} // namespace

bool SaveCurrentFrame(const CaptureSource &source, const QString &path) {
    const QImage frame = source.CurrentFrame();
    // BMP has no alpha channel worth keeping; a plain RGB file opens everywhere.
    return !frame.isNull() && frame.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

std::unique_ptr<CaptureSource> CreateCaptureSource() {
    if (factory()) return factory()();
    return std::make_unique<CameraSource>();
}

CaptureSourceFactory SetCaptureSourceFactory(CaptureSourceFactory f) {
    CaptureSourceFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}
