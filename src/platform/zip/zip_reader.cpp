/*
 * Lists a zip archive once on construction and later unpacks single entries by index. The
 * constructor fills entries_ and positions_ in step, so one index serves both, and extract uses
 * the stored position to jump straight to an entry. If an entry cannot be listed, the whole
 * archive is dropped and isOpen() stays false, so callers never see a partial list. All
 * extractions share one minizip handle with one current entry, so they must run one after another.
 */
#include "platform/zip/zip_reader.h"

#include "platform/text.h"

#include <QFile>
#include <minizip/unzip.h>
#include <sys/stat.h>

namespace {

constexpr size_t kMaxEntries = 100000;

// Returns false so that callers can set the reason and the result in one statement; error may be
// null.
bool Fail(QString *error, const char *reason) {
    if (error) *error = QString::fromUtf8(reason);
    return false;
}

} // namespace

ZipReader::ZipReader(const QString &path) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) return;
    bool ok = true;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[4096];
        // A name that fills the buffer would be cut off, so it rejects the archive, as does an
        // entry beyond kMaxEntries.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name || entries_.size() >= kMaxEntries) {
            ok = false;
            break;
        }
        unz64_file_pos position{};
        unzGetFilePos64(zip, &position);
        const QByteArray raw(name, qsizetype(info.size_filename));
        ZipEntryInfo entry;
        // Bit 0x800 is the zip format's mark for UTF-8 names.
        entry.name = (info.flag & 0x800) || IsValidUtf8(raw) ? QString::fromUtf8(raw) : FromGbk(raw);
        entry.size = qint64(std::min<quint64>(info.uncompressed_size, quint64(INT64_MAX)));
        entry.encrypted = info.flag & 1;
        if ((info.version >> 8) == 3) { // made on Unix: the mode is in the high word
            // A high word of 0100644 gives unixMode 0644, neither link nor folder; the type bits
            // are tested before they are lost.
            const unsigned mode = unsigned(info.external_fa >> 16);
            entry.unixMode = int(mode & 07777);
            entry.isLink = S_ISLNK(mode);
            entry.isFolder = S_ISDIR(mode);
        }
        entry.isFolder = entry.isFolder || entry.name.endsWith(u'/');
        entries_.push_back(std::move(entry));
        positions_.emplace_back(position.pos_in_zip_directory, position.num_of_file);
    }
    if (!ok) {
        unzClose(zip);
        entries_.clear();
        positions_.clear();
        return;
    }
    zip_ = zip;
}

ZipReader::~ZipReader() {
    if (zip_) unzClose(static_cast<unzFile>(zip_));
}

bool ZipReader::extract(size_t index, const QString &file, qint64 maxBytes, QString *error) {
    auto *zip = static_cast<unzFile>(zip_);
    if (!zip || index >= entries_.size()) return Fail(error, "no such entry");
    const ZipEntryInfo &entry = entries_[index];
    if (entry.encrypted) return Fail(error, "the entry is encrypted");
    unz64_file_pos position{positions_[index].first, positions_[index].second};
    if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return Fail(error, "the entry cannot be read");
    // Opened after the entry itself, so a bad index, an encrypted entry or an unreadable one
    // leaves an existing file untouched.
    QFile out(file);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!ok) Fail(error, "the file cannot be written");
    const qint64 limit = std::min(maxBytes, entry.size);
    qint64 total = 0;
    char buffer[65536];
    while (ok) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            ok = Fail(error, "the entry is damaged");
            break;
        }
        total += n;
        // Checked before writing, so the file never grows past the limit, whatever the compressed
        // data yields.
        if (total > limit) {
            ok = Fail(error, "the entry is longer than it claims or than allowed");
            break;
        }
        if (out.write(buffer, n) != n) ok = Fail(error, "the file cannot be written");
    }
    // Closing checks the CRC once the whole entry has been read.
    const int closed = unzCloseCurrentFile(zip);
    // An earlier failure keeps its own reason; the result of closing matters only after a complete
    // read.
    if (ok && closed == UNZ_CRCERROR)
        ok = Fail(error, "the entry's checksum is wrong");
    else if (ok && closed != UNZ_OK)
        ok = Fail(error, "the entry is damaged");
    if (ok && total != entry.size) ok = Fail(error, "the entry is shorter than it claims");
    // QFile buffers writes, so a full disk may show up only here.
    if (ok && !out.flush()) ok = Fail(error, "the file cannot be written");
    return ok;
}
