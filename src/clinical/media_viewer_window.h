#pragma once
// 查看媒体: one picture file, shown maximised and fitted into the window.

#include "platform/form_window.h"
#include "ui_media_viewer_window.h"

#include <QPixmap>
#include <QString>

// The picture to show, stored by the opener before the window opens.
QString &mediaViewerPath();

class MediaViewerWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit MediaViewerWindow(const QString &path = mediaViewerPath(), QWidget *parent = nullptr);
    Ui::MediaViewerWindow &ui() { return ui_; }
    // The picture as read from the file (null when it could not be read).
    const QPixmap &picture() const { return picture_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void fitPicture();
    Ui::MediaViewerWindow ui_;
    QPixmap picture_;
};

// Stores the path and opens the viewer modally.
int OpenMediaViewer(const QString &path);
