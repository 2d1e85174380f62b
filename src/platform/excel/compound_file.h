#pragma once
// The compound document container of Excel 97-2003 files (and of encrypted .xlsx files):
// enough of it to find a stream by name and read it, with every sector number checked.

#include <QByteArray>
#include <QString>
#include <vector>

class CompoundFile {
  public:
    // False when the bytes are not a well-formed compound document.
    bool open(const QByteArray &bytes);
    bool hasStream(const QString &name) const { return find(name) != nullptr; }
    // The stream's size in bytes, or -1 when there is no such stream.
    qint64 streamSize(const QString &name) const;
    // False when the stream is missing, its sector chain is broken, or it is larger than cap.
    bool readStream(const QString &name, qint64 cap, QByteArray *out) const;

  private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };
    bool readChain(const std::vector<quint32> &table, quint32 start, quint64 size, int shift,
                   const QByteArray &source, qint64 sourceOffset, QByteArray *out) const;
    const Entry *find(const QString &name) const;

    QByteArray bytes_;
    int sectorShift_ = 9;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    std::vector<Entry> entries_;
    QByteArray miniStream_;
};
