/*
 * Fetches one file on a worker thread and resumes after a broken attempt. AddTask resets the
 * shared state and starts run, which calls http::Send once per attempt; the body sink writes the
 * pieces and advances done_, which is both the count shown to callers and the offset of the next
 * attempt. stop_ is polled from inside the transfer, and StopTask joins the thread, so the task's
 * callback must not call AddTask or StopTask itself.
 */
#include "platform/http/downloader.h"

#include <QFile>

Downloader::~Downloader() {
    StopTask();
}

QString Downloader::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool Downloader::AddTask(const DownloadTask &task) {
    StopTask();
    QFile file(task.localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.close();
    done_ = 0;
    // StopTask above left stop_ true; it has to be cleared before the thread starts, or run would
    // make no attempt.
    stop_ = false;
    running_ = true;
    {
        std::lock_guard lock(mutex_);
        error_.clear();
    }
    thread_ = std::thread([this, task] { run(task); });
    return true;
}

bool Downloader::StopTask(int) {
    stop_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return !running_;
}

void Downloader::run(DownloadTask task) {
    QFile file(task.localFile);
    QString error;
    bool finished = false;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        error = QStringLiteral("the file cannot be written");
    // With retries = 2 there are up to three attempts. An answer other than 200 or 206 uses one up
    // too, a 404 included; a write failure or a stop ends the loop at once.
    for (int attempt = 0; file.isOpen() && attempt <= task.retries && !stop_ && !finished; ++attempt) {
        if (attempt > 0) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, task.retryPause, [this] { return stop_.load(); });
            if (stop_) break;
        }
        const qint64 offset = done_;
        bool announced = false, writeFailed = false, restarted = false;
        http::Request request;
        request.url = task.link;
        request.timeouts = {task.connectTimeout, task.stallTimeout};
        request.maxBodyBytes = task.maxBytes - offset;
        if (offset > 0) request.headers.push_back({"Range", "bytes=" + QByteArray::number(offset) + "-"});
        request.bodySink = [&](int status, QByteArrayView piece) {
            if (status == 200 && offset > 0 && !restarted) {
                // The server ignored the range: the whole file comes again.
                restarted = true;
                done_ = 0;
                if (!file.resize(0) || !file.seek(0)) return !(writeFailed = true);
            }
            if (status != 200 && status != 206) return true; // an error page: kept out of the file
            if (file.write(piece.data(), piece.size()) != piece.size()) return !(writeFailed = true);
            done_ += piece.size();
            return !stop_;
        };
        request.progress = [&](qint64, qint64 total) {
            if (!announced && total > 0 && task.callback) {
                announced = true;
                // For a partial reply total counts only the rest: 500 bytes in hand and 1500 to
                // come announce 2000.
                task.callback(kSizeEvent, (restarted ? 0 : offset) + total);
            }
            return !stop_;
        };
        const http::Reply reply = http::Send(request);
        file.flush();
        if (writeFailed) {
            error = QStringLiteral("the file cannot be written");
            break;
        }
        if (reply.received && (reply.status == 200 || reply.status == 206)) {
            finished = true;
        } else if (reply.received) {
            error = QStringLiteral("the server answered %1").arg(reply.status);
            if (reply.status == 416 && offset > 0) { // a range it cannot serve: start over
                done_ = 0;
                file.resize(0);
                file.seek(0);
            }
        } else {
            error = reply.error;
        }
    }
    file.close();
    if (stop_ && !finished) error = QStringLiteral("stopped");
    {
        std::lock_guard lock(mutex_);
        error_ = finished ? QString() : error;
    }
    // Cleared before the callback, which thus finds the file closed, Running() false and Error()
    // final.
    running_ = false;
    if (task.callback) task.callback(finished ? kFinishedEvent : kFailedEvent, done_);
}
