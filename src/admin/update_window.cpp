/*
 * Runs the update window: it offers the new version, downloads the archive, checks and installs
 * it, and then ends the program. StartUpdateDownload fills the shared transferSettings(), from
 * which AddUpdateDownloadTask builds the downloader's task. Events from the download come back
 * through a queued call to HandleUpdateDownloadEvent, and a finished one leads to install.
 * Meanwhile OnTimer polls the byte count for the display. CloseUpdateWindow decides from that
 * count and mayClose_ whether closing needs a question first.
 */
#include "admin/update_window.h"

#include "core/main_menu.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QCloseEvent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rounds to two decimals: 1234567 bytes give 1.18.
QString Megabytes(qint64 bytes) {
    return ToText(std::round(double(bytes) / 1048576.0 * 100.0) / 100.0);
}

QString CurrentVersion() {
    return appSettings().versionInfo.fileVersion;
}

} // namespace

UpdateWindow::UpdateWindow(QWidget *parent) : FormWindow(parent), info_(updateInfo()) {
    ui_.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    clock_.setObjectName(u"时钟1"_s);
    connect(&clock_, &QTimer::timeout, this, [this] { RunHandler([this] { OnTimer(); }); });
    connect(ui_.按钮_更新, &QPushButton::clicked, this,
            [this] { RunHandler([this] { onUpdateClicked(); }); });
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, [this] { close(); });
}

UpdateWindow::~UpdateWindow() {
    // The download is stopped before the callback is cleared and the members it reports to are
    // destroyed.
    downloader_.StopTask(2);
    transferSettings().callback = {}; // it points at this window
    if (downloader_.BytesDone() <= 0) DeleteFile(UpdateArchivePath());
}

QString UpdateWindow::title() const {
    return appSettings().versionInfo.productName + u"提示"_s;
}

void UpdateWindow::Open(const QString &problem) {
    show();
    if (OffersNewVersion(info_, CurrentVersion())) {
        QString notice = info_.notice;
        notice.replace(u"\\n"_s, u"\n"_s);
        ui_.编辑框1->setPlainText(u"版本："_s + CurrentVersion() + u" → "_s + info_.newVersion + u"\n"_s +
                                  notice);
        ui_.按钮_更新->setEnabled(true);
        // After a No the button stays enabled, so the user can still start the update from the
        // window.
        if (MessageBox(u"发现新版本,现在立即更新吗?"_s, title(), MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes)
            StartUpdateDownload(info_.link);
        return;
    }
    ui_.编辑框1->setPlainText(u"未发现新版本"_s);
    ui_.标签2->setText(problem);
    ui_.按钮_更新->setEnabled(false);
    // The delay lets the window appear before the message box blocks it. With this as context, the
    // timer's call is dropped if the window is destroyed first.
    QTimer::singleShot(500, this, [this] {
        RunHandler([this] {
            MessageBox(u"未发现新版本"_s, title(), MessageIcon::Information);
            close();
        });
    });
}

void UpdateWindow::onUpdateClicked() {
    ui_.按钮_更新->setEnabled(false);
    StartUpdateDownload(info_.link);
}

void UpdateWindow::StartUpdateDownload(const QString &link) {
    // Open also comes here directly, so the button is disabled again to keep a second download
    // from starting.
    ui_.按钮_更新->setEnabled(false);
    TransferSettings &s = transferSettings();
    s.blockSize = 4096;
    s.link = link;
    s.localFile = UpdateArchivePath();
    s.retries = 5;
    s.connectTimeoutMs = 5000;
    s.receiveTimeoutMs = 8000;
    s.retryIntervalMs = 5000;
    // The download's thread reports here; the window handles it on its own thread.
    s.callback = [this](int event, qint64 value) {
        // The event and value are captured by copy because the callback has returned by the time
        // the queued call runs. A call still waiting when the window is destroyed is discarded.
        QMetaObject::invokeMethod(
            this, [this, event, value] { RunHandler([&] { HandleUpdateDownloadEvent(event, value); }); },
            Qt::QueuedConnection);
    };
    AddUpdateDownloadTask();
}

void UpdateWindow::AddUpdateDownloadTask() {
    const TransferSettings &s = transferSettings();
    DeleteFile(s.localFile);
    // Stays 0 until the size event arrives, and OnTimer shows 0% for that long.
    total_ = 0;
    DownloadTask task;
    task.link = s.link;
    task.localFile = s.localFile;
    task.retries = s.retries;
    task.connectTimeout = std::chrono::milliseconds(s.connectTimeoutMs);
    // A download sends no body: the time without a byte is the receive time-out.
    task.stallTimeout = std::chrono::milliseconds(s.receiveTimeoutMs);
    task.retryPause = std::chrono::milliseconds(s.retryIntervalMs);
    task.callback = s.callback;
    // The clock has not been started here, so the message is not overwritten by the progress text,
    // and the button allows another try.
    if (!downloader_.AddTask(task)) {
        ui_.标签2->setText(u"无法写入更新文件"_s);
        ui_.按钮_更新->setEnabled(true);
        return;
    }
    clock_.start(500);
}

void UpdateWindow::OnTimer() {
    const qint64 done = downloader_.BytesDone();
    // The test avoids dividing by zero while the size is unknown. 1 MiB of 4 MiB gives 25.
    const int position = total_ > 0 ? int(std::lround(double(done) / double(total_) * 100.0)) : 0;
    ui_.进度条1->setValue(position);
    ui_.标签2->setText(u"正在下载:"_s + Megabytes(done) + u"MB/"_s + Megabytes(total_) + u"MB  进度:"_s +
                       QString::number(position) + u'%');
}

int UpdateWindow::HandleUpdateDownloadEvent(int event, qint64 value) {
    if (event == Downloader::kSizeEvent) {
        total_ = value;
    } else if (event == Downloader::kFinishedEvent) {
        ui_.进度条1->setValue(0);
        ui_.标签2->setText(u"文件下载完毕，即将执行解压缩任务！"_s);
        // Otherwise the next tick would replace the message with the download text.
        clock_.stop();
        // install occupies this thread, so the short delay gives the label a chance to be painted
        // first.
        QTimer::singleShot(100, this, [this] { RunHandler([this] { install(); }); });
    } else if (event == Downloader::kFailedEvent && downloader_.Error() != u"stopped"_s) {
        clock_.stop();
        ui_.标签2->setText(u"下载失败，请稍后再试"_s);
        ui_.按钮_更新->setEnabled(true);
    }
    return 0;
}

void UpdateWindow::OnUnzipProgress(int percent) {
    ui_.进度条1->setValue(percent);
    ui_.标签2->setText(u"正在解压..."_s + QString::number(percent) + u'%');
    // Unpacking runs on the window's own thread, so without this the bar would not move. Clicks
    // and key presses are held back, so the user cannot start another action in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Checks the digest, unpacks, then installs, and each step runs only if the one before succeeded.
// Nothing is unpacked from an archive whose digest differs from the manifest's.
void UpdateWindow::install() {
    const auto refuse = [this](const QString &problem) {
        // With the archive gone, another click starts a complete new download.
        DeleteFile(UpdateArchivePath());
        ui_.进度条1->setValue(0);
        ui_.标签2->setText(problem);
        ui_.按钮_更新->setEnabled(true);
    };
    if (FileSha256(UpdateArchivePath()) != info_.sha256) return refuse(u"更新文件校验失败，未更新"_s);
    const UpdateStep unpacked =
        UnpackUpdate(UpdateArchivePath(), UpdateStagingPath(), [this](int p) { OnUnzipProgress(p); });
    if (!unpacked.ok) return refuse(unpacked.problem + u"，未更新"_s);
    const UpdateStep installed =
        InstallStagedUpdate(UpdateStagingPath(), RunDirectory(), ExecutableName(), info_.newVersion);
    if (!installed.ok) return refuse(installed.problem + u"，未更新"_s);
    // The files are in place from here on, so closing no longer asks about cancelling. This
    // matters when the program below cannot be started and the window stays open.
    mayClose_ = true;
    if (!info_.program.isEmpty()) {
        if (host().startProgram(ProgramPath(info_.program), {})) EndProgram(0);
        ui_.标签2->setText(u"更新完毕，但无法启动 "_s + info_.program);
        return;
    }
    hide();
    MessageBox(u"更新完毕！"_s, {}, MessageIcon::Information);
    EndProgram(0);
}

// Returns whether the window may close. Before the first byte it closes without a question; during
// a download or an unfinished install the user must confirm; after an install it just closes.
bool UpdateWindow::CloseUpdateWindow() {
    if (downloader_.BytesDone() <= 0) {
        downloader_.StopTask(2);
        DeleteFile(UpdateArchivePath());
    } else if (!mayClose_) {
        if (MessageBox(u"是否取消结束更新？"_s, {}, MessageIcon::Warning, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return false;
        // The archive is deleted only once the download has stopped; if it does not stop, the
        // window stays open and the user can try again.
        if (!downloader_.StopTask(2)) {
            MessageBox(u"取消更新失败！请重试！"_s, {}, MessageIcon::Warning);
            return false;
        }
        DeleteFile(UpdateArchivePath());
    }
    // The start routine sets the flag: a pending update may not be skipped.
    if (!mayClose_ && OffersNewVersion(info_, CurrentVersion()) && appSettings().startFlag) EndProgram(0);
    return true;
}

void UpdateWindow::closeEvent(QCloseEvent *event) {
    // Starts as false, so the window stays open unless CloseUpdateWindow has agreed.
    bool close = false;
    RunHandler([&] { close = CloseUpdateWindow(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

// The window deletes itself when it closes, so the returned pointer must not be used after that.
// The first argument is ignored.
UpdateWindow *OpenUpdateWindow(int, const QString &problem) {
    auto *window = new UpdateWindow;
    window->Open(problem);
    return window;
}

void RegisterUpdateMenuItem() {
    RegisterWindowOpener(u"更新"_s, [] {
        // Has to run before the window is created, because the constructor takes its record from
        // updateInfo().
        const QString problem = CheckForUpdate();
        OpenUpdateWindow(0, problem);
    });
}
