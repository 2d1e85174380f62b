#pragma once
// What the fuzz targets share: a check that stops the run, the input as Qt types, a scratch
// file for parsers that read files, and the application object some parsers need.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A property the target checks: a failure aborts, which libFuzzer reports as a crash with the
// input, and which fails the replay.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

inline QByteArray Bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Takes the input apart: bytes, numbers and texts from its front, the rest at the end.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }
    uint64_t u64() { return uint64_t(u32()) << 32 | u32(); }
    // A text of up to max bytes (UTF-8, broken sequences replaced), its length taken first.
    QString text(size_t max = 64) {
        const size_t wanted = byte() % (max + 1); // before size_ - at_: byte() moves at_
        const size_t length = std::min(wanted, size_ - at_);
        const QString out = QString::fromUtf8(reinterpret_cast<const char *>(data_ + at_), qsizetype(length));
        at_ += length;
        return out;
    }
    QByteArray rest() {
        const QByteArray out(reinterpret_cast<const char *>(data_ + at_), qsizetype(size_ - at_));
        at_ = size_;
        return out;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// A folder of this process in the temporary folder, removed when the process ends.
struct ScratchFolder {
    ScratchFolder() : path(QDir::tempPath() + QStringLiteral("/clinic-fuzz-%1").arg(getpid())) {
        QDir().mkpath(path);
    }
    ~ScratchFolder() { QDir(path).removeRecursively(); }
    QString path;
};

// A file in it, rewritten for every input.
inline QString ScratchFile(const char *name) {
    static const ScratchFolder folder;
    return folder.path + u'/' + QString::fromUtf8(name);
}

inline QString WriteScratch(const char *name, const QByteArray &bytes) {
    const QString path = ScratchFile(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A GUI application on the offscreen platform, for targets that measure text. It is never
// destroyed: Qt's font caches belong to it until the process ends.
inline void StartGuiApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace fuzz
