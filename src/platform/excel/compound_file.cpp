/*
 * Parses a compound document held in memory and hands out its streams by name. open() builds the
 * tables in order: the FAT from the list of its sectors, then the directory, the mini stream and
 * the mini FAT, each read as a chain through that FAT. readStream() looks a stream up in the
 * directory and picks one of the two tables by its size. All chains are followed by readChain().
 */
#include "platform/excel/compound_file.h"

#include <QtEndian>
#include <limits>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint64 kWholeChain = std::numeric_limits<quint64>::max();

quint16 U16(const QByteArray &b, qint64 at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray &b, qint64 at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 U64(const QByteArray &b, qint64 at) {
    return qFromLittleEndian<quint64>(b.constData() + at);
}

} // namespace

// Sector n of source begins at sourceOffset + (n << shift). Chains of the FAT pass one sector as
// the offset, since the header fills that slot: with shift 9, sector 0 is at 512 and sector 3 at
// 2048. The mini stream has no header, so its offset is 0.
bool CompoundFile::readChain(const std::vector<quint32> &table, quint32 start, quint64 size, int shift,
                             const QByteArray &source, qint64 sourceOffset, QByteArray *out) const {
    out->clear();
    const qint64 sectorSize = qint64(1) << shift;
    quint32 sector = start;
    // A chain visits each sector once at most; more steps mean a loop in a crafted file.
    for (size_t steps = 0; sector != kEndOfChain; ++steps) {
        // A known size ends the walk once it is reached, so a stream of size 0 succeeds whatever
        // its start.
        if (size != kWholeChain && quint64(out->size()) >= size) break;
        if (steps > table.size() || sector >= table.size()) return false;
        const qint64 at = sourceOffset + (qint64(sector) << shift);
        qint64 take = sectorSize;
        // The last sector gives only what is still needed: 700 bytes in 512-byte sectors take 512,
        // then 188. A file that stops right after those 188 still reads.
        if (size != kWholeChain) take = std::min<qint64>(take, qint64(size - quint64(out->size())));
        if (at < 0 || at + take > source.size()) return false; // past the end: a cut file
        out->append(source.constData() + at, take);
        sector = table[sector];
    }
    return size == kWholeChain || quint64(out->size()) == size;
}

bool CompoundFile::open(const QByteArray &bytes) {
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes_ = bytes;
    fat_.clear();
    miniFat_.clear();
    entries_.clear();
    miniStream_.clear();
    if (bytes.size() < 512 || !bytes.startsWith(magic) || U16(bytes, 0x1C) != 0xFFFE) return false;
    sectorShift_ = U16(bytes, 0x1E);
    if ((sectorShift_ != 9 && sectorShift_ != 12) || U16(bytes, 0x20) != 6) return false;
    const qint64 sectorSize = qint64(1) << sectorShift_;
    // Rounds up and leaves out the header: 1536 bytes in 512-byte sectors give 1535 / 512 = 2, and
    // 1600 bytes give 3, the last one partial.
    const qint64 sectorCount = (bytes.size() - sectorSize + sectorSize - 1) / sectorSize;
    if (sectorCount <= 0) return false;
    const bool version4 = sectorShift_ == 12;

    const quint32 fatSectors = U32(bytes, 0x2C);
    const quint32 firstDirectory = U32(bytes, 0x30);
    miniCutoff_ = U32(bytes, 0x38);
    const quint32 firstMiniFat = U32(bytes, 0x3C);
    const quint32 miniFatSectors = U32(bytes, 0x40);
    quint32 difatSector = U32(bytes, 0x44);
    const quint32 difatSectors = U32(bytes, 0x48);
    // The header's counts are held to the file's own size before they drive the loops and the
    // reserve() below.
    if (fatSectors > quint64(sectorCount) || difatSectors > quint64(sectorCount)) return false;

    // The FAT's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(U32(bytes, 0x4C + 4 * i));
    for (quint32 n = 0; n < difatSectors && fatList.size() < fatSectors; ++n) {
        if (difatSector >= quint64(sectorCount)) return false;
        const qint64 at = (qint64(difatSector) + 1) * sectorSize;
        if (at + sectorSize > bytes.size()) return false;
        // The last number of a DIFAT sector leads to the next one and is no FAT sector: of 128
        // numbers in 512 bytes, 127 are entries.
        const int perSector = int(sectorSize / 4) - 1;
        for (int i = 0; i < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32(bytes, at + 4 * i));
        difatSector = U32(bytes, at + 4 * perSector);
    }
    if (fatList.size() < fatSectors) return false;
    fat_.reserve(size_t(fatSectors) * size_t(sectorSize / 4));
    for (quint32 sector : fatList) {
        if (sector == kFreeSector || sector >= quint64(sectorCount)) return false;
        const qint64 at = (qint64(sector) + 1) * sectorSize;
        if (at + sectorSize > bytes.size()) return false;
        for (qint64 i = 0; i < sectorSize / 4; ++i)
            fat_.push_back(U32(bytes, at + 4 * i));
    }

    QByteArray directory;
    if (!readChain(fat_, firstDirectory, kWholeChain, sectorShift_, bytes_, sectorSize, &directory))
        return false;
    for (qint64 at = 0; at + 128 <= directory.size(); at += 128) {
        Entry entry;
        // The stored length includes the closing null: "Book" takes 10 bytes, and the loop reads
        // offsets 0, 2, 4 and 6.
        const int nameBytes = std::min<int>(U16(directory, at + 64), 64);
        for (int i = 0; i + 2 < nameBytes; i += 2)
            entry.name += QChar(U16(directory, at + i)); // less its null
        entry.type = quint8(directory[at + 66]);
        entry.start = U32(directory, at + 116);
        entry.size = version4 ? U64(directory, at + 120) : U32(directory, at + 120);
        entries_.push_back(entry);
    }
    if (entries_.empty() || entries_[0].type != 5) return false;

    // Small streams live in the mini stream, the root entry's own stream, in 64-byte sectors.
    const Entry &root = entries_[0];
    if (root.size > 0 && root.size <= quint64(bytes.size()) &&
        !readChain(fat_, root.start, root.size, sectorShift_, bytes_, sectorSize, &miniStream_))
        return false;
    if (miniFatSectors > 0) {
        QByteArray table;
        if (miniFatSectors > quint64(sectorCount) ||
            !readChain(fat_, firstMiniFat, quint64(miniFatSectors) * quint64(sectorSize), sectorShift_,
                       bytes_, sectorSize, &table))
            return false;
        for (qint64 at = 0; at + 4 <= table.size(); at += 4)
            miniFat_.push_back(U32(table, at));
    }
    return true;
}

// Goes through the entries in directory order without regard to storages, so the first stream of
// that name wins. The pointer is into entries_ and lasts until the next open().
const CompoundFile::Entry *CompoundFile::find(const QString &name) const {
    for (const Entry &entry : entries_)
        if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
    return nullptr;
}

qint64 CompoundFile::streamSize(const QString &name) const {
    const Entry *entry = find(name);
    return entry ? qint64(std::min<quint64>(entry->size, quint64(std::numeric_limits<qint64>::max()))) : -1;
}

bool CompoundFile::readStream(const QString &name, qint64 cap, QByteArray *out) const {
    out->clear();
    const Entry *entry = find(name);
    if (!entry || entry->size > quint64(cap)) return false;
    // Below the cutoff, start is a number in the mini FAT, with 64-byte sectors (shift 6). With a
    // cutoff of 4096, a stream of 4095 bytes comes from the mini stream and one of 4096 from the
    // file's own sectors.
    if (entry->size < miniCutoff_)
        return readChain(miniFat_, entry->start, entry->size, 6, miniStream_, 0, out);
    return readChain(fat_, entry->start, entry->size, sectorShift_, bytes_, qint64(1) << sectorShift_, out);
}
