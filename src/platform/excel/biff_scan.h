#pragma once
// Our reader of the workbook stream of an Excel 97-2003 file (BIFF8), and of the Excel 5.0 and
// 95 ones before it (BIFF5, strings in the workbook's code page). One pass over the records
// gives every sheet and every cell that holds a value. Every length and index in the stream is
// checked against the bytes that are there, so no stream, however made, reads past its end.

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

struct BiffSheet {
    QString name;
    // By row * 65536 + column, so in row order: the text of every cell that holds a value
    // ("" for an empty string), numbers formatted as their XF shows them.
    std::map<qint64, QString> cells;
};

struct BiffScan {
    int version = 0;               // 8 or 5; 0 for a stream that is neither
    bool encrypted = false;        // a FILEPASS record: the stream past it is ciphered
    bool tooLarge = false;         // more shared strings or cells than the cap
    std::vector<BiffSheet> sheets; // worksheets in workbook order
};

inline qint64 BiffCellKey(int row, int column) {
    return qint64(row) * 65536 + column;
}

// False when the stream is cut, its records contradict each other (a cell outside its sheet's
// DIMENSIONS, a string index past the table), it is no BIFF5 or BIFF8 stream (version 0), or
// it holds more than maxCells shared strings or cells (tooLarge). An encrypted stream stops at
// its FILEPASS record: true, with encrypted set and no sheets.
bool ScanBiffCells(const QByteArray &stream, qint64 maxCells, BiffScan *scan);
