#pragma once
// The live picture of a capture source: each new frame scaled into the widget, keeping its
// proportions on a black ground; without frames, a message in its place.

#include <QPointer>
#include <QString>
#include <QWidget>

class CaptureSource;

class CapturePreview : public QWidget {
    Q_OBJECT
  public:
    explicit CapturePreview(QWidget *parent = nullptr);
    void setSource(CaptureSource *source);
    // Shown while no frame is there.
    void setMessage(const QString &text);
    QString message() const { return message_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QPointer<CaptureSource> source_;
    QString message_;
};
