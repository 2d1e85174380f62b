#pragma once
// 更新: offers the version of updateInfo(), downloads its archive into update.temp, checks and
// unpacks it and puts the new program in place (program_update.h), then starts the program the
// update names, or says it is done, and ends. Opens without waiting (not modal).

#include "admin/program_update.h"
#include "platform/form_window.h"
#include "platform/http/downloader.h"
#include "ui_update_window.h"

#include <QTimer>

class UpdateWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit UpdateWindow(QWidget *parent = nullptr);
    ~UpdateWindow() override;
    Ui::UpdateWindow &ui() { return ui_; }
    QTimer &时钟1() { return clock_; }
    Downloader &downloader() { return downloader_; }

    // The opening: the offered version and the question, or "未发现新版本" and the window closes.
    void Open(const QString &problem = {});
    void StartUpdateDownload(const QString &link);
    void AddUpdateDownloadTask();
    // Download events: 3 the total size, 4 the end; the downloader's failure ends the attempt.
    int HandleUpdateDownloadEvent(int event, qint64 value);
    void OnTimer(); // 时钟1: the byte count and the status line
    void OnUnzipProgress(int percent);
    // 按钮_关闭 and the window's close: asks before dropping a started download; with an update
    // pending that the program may not go without, the program ends. False: the window stays.
    bool CloseUpdateWindow();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void onUpdateClicked(); // 按钮_更新
    void install();
    QString title() const;

    Ui::UpdateWindow ui_;
    QTimer clock_;
    Downloader downloader_;
    UpdateInfo info_;
    qint64 total_ = 0;
    bool mayClose_ = false;
};

// Opens 更新 for updateInfo() (every caller gives 0) and returns it; it deletes itself when it
// closes.
UpdateWindow *OpenUpdateWindow(int flag = 0, const QString &problem = {});
// The 帮助 > 更新 item: reads the manifest (CheckForUpdate), then opens the window.
void RegisterUpdateMenuItem();
