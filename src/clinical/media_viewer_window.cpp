/*
 * Shows one picture file in a maximised window, scaling again from the unscaled original at each
 * resize so that repeated resizing does not blur it.
 */
#include "clinical/media_viewer_window.h"

using namespace Qt::StringLiterals;

QString &mediaViewerPath() {
    static QString path;
    return path;
}

MediaViewerWindow::MediaViewerWindow(const QString &path, QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"查看媒体"_s);
    picture_.load(path);
    // This text stays visible because fitPicture returns before setPixmap when the picture is
    // null.
    if (picture_.isNull()) ui_.图片框1->setText(u"图片无法打开"_s);
    setWindowState(windowState() | Qt::WindowMaximized);
    fitPicture();
}

void MediaViewerWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    fitPicture();
}

void MediaViewerWindow::fitPicture() {
    // An 800 by 600 window gives a 772 by 544 box; a 1600 by 800 picture then shrinks to 772 by
    // 386.
    ui_.图片框1->setGeometry(14, 14, std::max(0, width() - 28), std::max(0, height() - 56));
    if (picture_.isNull()) return;
    // A small picture keeps its size; a large one shrinks to fit, keeping its proportions.
    const QSize box = ui_.图片框1->size();
    const bool fits = picture_.width() <= box.width() && picture_.height() <= box.height();
    ui_.图片框1->setPixmap(fits ? picture_
                                : picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

int OpenMediaViewer(const QString &path) {
    mediaViewerPath() = path;
    MediaViewerWindow window;
    return window.openModal();
}
