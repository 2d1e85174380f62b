#pragma once
// Reading a zip archive entry by entry (minizip): the entries as the archive lists them, and
// one entry written to a file with its size held to a limit and its CRC checked. Names are
// UTF-8 when the archive says so or they are valid UTF-8, else GBK (an archive made on a
// Chinese Windows).

#include <QString>
#include <vector>

struct ZipEntryInfo {
    QString name;    // as stored, "/" between folders; a folder ends in "/"
    qint64 size = 0; // uncompressed, as the archive claims
    bool isFolder = false;
    bool isLink = false; // a symbolic link made on Unix
    bool encrypted = false;
    int unixMode = 0; // permission bits made on Unix, else 0
};

class ZipReader {
  public:
    explicit ZipReader(const QString &path);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False when the file is no zip archive (or its directory cannot be read).
    bool isOpen() const { return zip_ != nullptr; }
    const std::vector<ZipEntryInfo> &entries() const { return entries_; }

    // Writes entry index to the file (created anew). False, with the reason, when the entry is
    // encrypted or damaged, yields more than its claimed size or than maxBytes, or its CRC is
    // wrong; the file may then hold part of it.
    bool extract(size_t index, const QString &file, qint64 maxBytes, QString *error = nullptr);

  private:
    void *zip_ = nullptr;
    std::vector<ZipEntryInfo> entries_;
    std::vector<std::pair<quint64, quint64>> positions_; // minizip's position of each entry
};
