/*
 * Holds only the source and a text and asks for repaints; paintEvent pulls the current frame at
 * that moment, so no picture is stored here.
 */
#include "platform/capture/capture_preview.h"

#include "platform/capture/capture_source.h"

#include <QPainter>

CapturePreview::CapturePreview(QWidget *parent) : QWidget(parent) {
    // Qt no longer erases the background, so paintEvent has to cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CapturePreview::setSource(CaptureSource *source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) connect(source_, &CaptureSource::frameChanged, this, qOverload<>(&QWidget::update));
    update();
}

void CapturePreview::setMessage(const QString &text) {
    message_ = text;
    update();
}

void CapturePreview::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage frame = source_ && source_->IsConnected() ? source_->CurrentFrame() : QImage();
    if (!frame.isNull()) {
        const QSize size = frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        // Centres the picture: a 640x480 frame in an 800x450 widget becomes 600x450 at x = 100, y
        // = 0.
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame);
    } else if (!message_.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message_);
    }
}
