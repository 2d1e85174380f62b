#pragma once
// A video-capture source as the camera window uses it: the installed devices by name, one of
// them connected at a time, its latest frame for the live picture, and that frame saved as a
// bitmap file. The program's source is the camera backend (camera_source.h); tests install a
// fake through SetCaptureSourceFactory.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CaptureSource : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // The installed devices in their order; a device without a name gives "".
    virtual QStringList DeviceNames() const = 0;
    // Connects the device (0-based), dropping the one connected before; false when it cannot
    // start (LastError says why).
    virtual bool Connect(int index) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // The latest frame of the connected device; null before the first one.
    virtual QImage CurrentFrame() const = 0;
    virtual QString LastError() const { return {}; }

  signals:
    // A new frame is there (the preview repaints from CurrentFrame).
    void frameChanged();
    // The device stopped with an error after it was connected.
    void failed(const QString &reason);
};

// Saves the source's current frame as a BMP file; false when it has none or the file cannot be
// written.
bool SaveCurrentFrame(const CaptureSource &source, const QString &path);

using CaptureSourceFactory = std::function<std::unique_ptr<CaptureSource>()>;
// The source a new camera window gets: the factory that was set, else the camera backend.
std::unique_ptr<CaptureSource> CreateCaptureSource();
// Replaces the factory (an empty one restores the camera backend); returns the previous one.
CaptureSourceFactory SetCaptureSourceFactory(CaptureSourceFactory factory);
