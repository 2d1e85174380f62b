#pragma once
// The two workbook formats behind ExcelReader. Internal to the excel library.

#include "platform/excel/excel_reader.h"

#include <QStringList>
#include <memory>

struct ExcelFailure {
    ExcelError kind = ExcelError::None;
    QString detail; // for the debug log and NoSuchSheet; the user's text comes from the kind
};

class ExcelBook {
  public:
    virtual ~ExcelBook() = default;
    virtual QStringList sheetNames() const = 0;
    // Rows holding a value, in order; cells up to the last non-empty one.
    virtual bool readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *failure) = 0;
};

std::unique_ptr<ExcelBook> OpenXlsBook(const QString &path, const ExcelLimits &limits, ExcelFailure *failure);
// The same from the file's bytes.
std::unique_ptr<ExcelBook> OpenXlsBook(const QByteArray &bytes, const ExcelLimits &limits,
                                       ExcelFailure *failure);
std::unique_ptr<ExcelBook> OpenXlsxBook(const QString &path, const ExcelLimits &limits,
                                        ExcelFailure *failure);
