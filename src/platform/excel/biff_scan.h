#pragma once
// What libfreexl leaves out of an Excel 97-2003 workbook stream: the cached results of formula
// cells and the boolean and error cells, which it reports as empty or as 0/1. One pass over the
// BIFF8 records also gives each sheet's declared size, checked before libfreexl allocates it.
// For a BIFF8 workbook libfreexl cannot open, the same pass can read every cell instead.

#include "platform/excel/number_format.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

struct BiffSheet {
    QString name;
    quint64 declaredCells = 0; // rows × columns of its DIMENSIONS record
    // By row * 65536 + column, so in row order: the text of each formula, boolean and error
    // cell, or with ScanBiffCells of every cell that holds a value ("" for an empty string).
    std::map<qint64, QString> cells;
};

struct BiffScan {
    bool biff8 = false;            // older workbooks are left to libfreexl alone
    bool encrypted = false;        // a FILEPASS record: the stream past it is ciphered
    bool tooManyStrings = false;   // ScanBiffCells stopped at a shared-string table over its cap
    std::vector<BiffSheet> sheets; // worksheets in workbook order
};

inline qint64 BiffCellKey(int row, int column) {
    return qint64(row) * 65536 + column;
}

// False when the stream is cut or its records contradict each other.
bool ScanBiffWorkbook(const QByteArray &stream, BiffScan *scan);

// Every cell of a BIFF8 stream, numbers formatted as their XF shows them. Besides what
// ScanBiffWorkbook refuses, false for a cell outside its sheet's DIMENSIONS (so a sheet holds
// no more cells than it declares), a string index past the table, or more than maxStrings
// shared strings (tooManyStrings).
bool ScanBiffCells(const QByteArray &stream, qint64 maxStrings, BiffScan *scan);
