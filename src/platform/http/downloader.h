#pragma once
// Downloader: one file fetched over the HTTP layer on a thread of its own, with retries that
// resume where the last attempt stopped (a Range request; a server that ignores it sends the
// whole file again). The caller polls BytesDone and hears of the size and the end through the
// task's callback, which runs on the download's thread.

#include "platform/http/http.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct DownloadTask {
    QString link;      // http:// or https://
    QString localFile; // created anew
    int retries = 0;   // attempts after the first
    std::chrono::milliseconds connectTimeout{20000};
    std::chrono::milliseconds stallTimeout{20000}; // longest time without a byte
    std::chrono::milliseconds retryPause{1000};
    qint64 maxBytes = qint64(1) << 31;
    // (event, value): kSizeEvent with the total size when the server announces it,
    // kFinishedEvent when the whole file is in, kFailedEvent when the last attempt failed.
    std::function<void(int event, qint64 value)> callback;
};

class Downloader {
  public:
    static constexpr int kSizeEvent = 3;
    static constexpr int kFinishedEvent = 4;
    static constexpr int kFailedEvent = 5;

    Downloader() = default;
    ~Downloader(); // stops a running task
    Downloader(const Downloader &) = delete;
    Downloader &operator=(const Downloader &) = delete;

    // Starts the task (a running one is stopped first). False when the file cannot be created.
    bool AddTask(const DownloadTask &task);
    // Bytes written to the file so far.
    qint64 BytesDone() const { return done_; }
    // Stops the task and waits for its thread; true when no transfer runs any more. The mode
    // is the old downloader's (2: stop and drop); every mode stops here.
    bool StopTask(int mode = 2);
    bool Running() const { return running_; }
    // Why the last attempt failed (empty while running or after success).
    QString Error() const;

  private:
    void run(DownloadTask task);

    std::thread thread_;
    std::atomic<qint64> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QString error_;
};
