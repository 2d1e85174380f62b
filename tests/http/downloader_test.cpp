// The downloader against the loopback server: events, resumed and restarted attempts, a
// failure after the retries and a stop while it waits.
#include "platform/http/downloader.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The pattern repeats after 251 bytes, so a piece written at the wrong place, such as a whole file
// appended after byte 70000, does not match the expected content.
QByteArray Payload() {
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += char(i * 31 % 251);
    return bytes;
}

// A reply that announces the whole length but breaks off after part of the body.
ServedReply Broken(const QByteArray &body, qsizetype sent) {
    // Only the first part goes out while Content-Length names the full size: with 70000 of 200000
    // bytes sent, the client sees the connection end too early.
    ServedReply reply = ServedReply::Text(body.left(sent));
    reply.headers = {{"Content-Length", QByteArray::number(body.size())}};
    return reply;
}

class DownloaderTest : public ::testing::Test {
  protected:
    // Two retries allow three attempts in all, and the short pause keeps the failing tests quick.
    // The callback holds the fixture's address, so a Downloader must end before the fixture does;
    // the tests keep it as a local variable.
    DownloadTask task(const QString &path) {
        DownloadTask t;
        t.link = server.url(path);
        t.localFile = dir.filePath(u"update.temp"_s);
        t.retries = 2;
        t.connectTimeout = 2s;
        t.stallTimeout = 2s;
        t.retryPause = 10ms;
        t.callback = [this](int event, qint64 value) {
            // Events can arrive while the test is reading the list, so both sides take the mutex.
            std::lock_guard lock(mutex);
            events.emplace_back(event, value);
        };
        return t;
    }
    // Polls until the download ends, and gives false after the time limit so that a hanging
    // transfer fails the test without blocking it.
    bool waitForEnd(Downloader &d, int milliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (d.Running() && timer.elapsed() < milliseconds)
            QThread::msleep(10);
        return !d.Running();
    }
    // A file that cannot be opened reads as empty, so the tests do not tell a missing file from an
    // empty one.
    QByteArray file() const {
        QFile f(dir.filePath(u"update.temp"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns a copy made under the lock, which the caller can then compare while more events come
    // in.
    std::vector<std::pair<int, qint64>> seen() {
        std::lock_guard lock(mutex);
        return events;
    }
    LoopbackHttpServer server;
    QTemporaryDir dir;
    std::mutex mutex;
    std::vector<std::pair<int, qint64>> events;
};

TEST_F(DownloaderTest, AWholeFileArrivesWithItsSizeAndTheEnd) {
    const QByteArray payload = Payload();
    server.reply("/f", ServedReply::Text(payload));
    Downloader d;
    ASSERT_TRUE(d.AddTask(task(u"/f"_s)));
    ASSERT_TRUE(waitForEnd(d));
    EXPECT_EQ(file(), payload);
    EXPECT_EQ(d.BytesDone(), payload.size());
    // The comparison covers the full list: the size comes first, then the end, and nothing else in
    // between.
    EXPECT_EQ(seen(), (std::vector<std::pair<int, qint64>>{{Downloader::kSizeEvent, payload.size()},
                                                           {Downloader::kFinishedEvent, payload.size()}}));
    EXPECT_TRUE(d.Error().isEmpty());
}

TEST_F(DownloaderTest, ABrokenTransferResumesWhereItStoppedOrStartsOverWhenTheServerIgnoresTheRange) {
    const QByteArray payload = Payload();
    for (const bool honoursRange : {true, false}) {
        SCOPED_TRACE(honoursRange);
        events.clear();
        std::atomic<int> attempts{0};
        // The first attempt breaks off at 70000 bytes. After that the server sends either the
        // remaining 130000 with status 206 or, ignoring the range, the whole file with 200.
        server.on("/f", [&](const ServedRequest &r) {
            if (attempts++ == 0) return Broken(payload, 70000);
            const QByteArray range = r.header("Range");
            if (!honoursRange || !range.startsWith("bytes=")) return ServedReply::Text(payload);
            // From "bytes=70000-" the prefix of six characters and the closing dash are cut, which
            // leaves 70000.
            const qsizetype from = range.mid(6).chopped(1).toLongLong();
            ServedReply partial = ServedReply::Text(payload.mid(from), 206);
            partial.reason = "Partial Content";
            return partial;
        });
        Downloader d;
        ASSERT_TRUE(d.AddTask(task(u"/f"_s)));
        ASSERT_TRUE(waitForEnd(d));
        // Both ways must end at 200000 bytes. Appending the full reply to the partial file would
        // give 270000.
        EXPECT_EQ(file(), payload);
        EXPECT_EQ(attempts.load(), 2);
        // The range is asked for in both passes, as the client learns from the reply whether the
        // server honours it.
        EXPECT_EQ(server.requests().back().header("Range"), "bytes=70000-");
        EXPECT_EQ(seen().back(), std::make_pair(Downloader::kFinishedEvent, qint64(payload.size())));
    }
}

TEST_F(DownloaderTest, AnErrorPageIsNoFileAndTheLastFailedAttemptIsReported) {
    server.reply("/missing", ServedReply::Text("<html>gone</html>", 404));
    Downloader d;
    ASSERT_TRUE(d.AddTask(task(u"/missing"_s)));
    ASSERT_TRUE(waitForEnd(d));
    // A 404 is retried like a broken transfer, and the text of the error page counts neither as
    // file content nor as bytes done.
    EXPECT_EQ(server.requests().size(), 3u) << "the first attempt and two retries";
    EXPECT_TRUE(file().isEmpty());
    EXPECT_EQ(d.BytesDone(), 0);
    EXPECT_EQ(seen().back().first, Downloader::kFailedEvent);
    EXPECT_TRUE(d.Error().contains(u"404"_s));
}

TEST_F(DownloaderTest, AStopEndsTheTaskWhileItWaitsToRetry) {
    const QByteArray payload = Payload();
    server.reply("/f", Broken(payload, 5000));
    DownloadTask t = task(u"/f"_s);
    // The pause is far longer than the test, so a stop that waited for it to run out would miss
    // the limit below.
    t.retryPause = 60s;
    Downloader d;
    ASSERT_TRUE(d.AddTask(t));
    QElapsedTimer timer;
    timer.start();
    // Wait until the 5000 bytes of the broken attempt are counted, so that the stop comes after
    // data has arrived; the limit of five seconds keeps this loop from running on.
    while (server.requests().empty() || d.BytesDone() < 5000) {
        ASSERT_LT(timer.elapsed(), 5000);
        QThread::msleep(10);
    }
    timer.restart();
    EXPECT_TRUE(d.StopTask(2));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(d.Running());
    // A stopped task ends with the failure event too, so it takes the error text to tell a stop
    // from a failed transfer.
    EXPECT_EQ(seen().back().first, Downloader::kFailedEvent);
    EXPECT_EQ(d.Error(), u"stopped"_s);
}

} // namespace
