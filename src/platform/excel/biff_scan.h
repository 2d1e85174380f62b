#pragma once
// What libfreexl leaves out of an Excel 97-2003 workbook stream: the cached results of formula
// cells and the boolean and error cells, which it reports as empty or as 0/1. One pass over the
// BIFF8 records also gives each sheet's declared size, checked before libfreexl allocates it.

#include "platform/excel/number_format.h"

#include <QByteArray>
#include <QString>
#include <unordered_map>
#include <vector>

struct BiffSheet {
    QString name;
    quint64 declaredCells = 0; // rows × columns of its DIMENSIONS record
    // The text of each formula, boolean and error cell, by row * 65536 + column.
    std::unordered_map<qint64, QString> cells;
};

struct BiffScan {
    bool biff8 = false;            // older workbooks are left to libfreexl alone
    bool encrypted = false;        // a FILEPASS record: the stream past it is ciphered
    std::vector<BiffSheet> sheets; // worksheets in workbook order
};

inline qint64 BiffCellKey(int row, int column) {
    return qint64(row) * 65536 + column;
}

// False when the stream is cut or its records contradict each other.
bool ScanBiffWorkbook(const QByteArray &stream, BiffScan *scan);
