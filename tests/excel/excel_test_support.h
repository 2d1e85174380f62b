#pragma once
// Workbooks for the Excel tests: the committed fixtures, and small .xlsx packages built part by
// part, so a test can hold exactly the XML (or the broken zip) it is about.

#include "clinic_version.h"
#include "platform/excel/excel_reader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <map>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <ostream>
#include <zlib.h>

// gtest shows texts as text, not as UTF-16 code units.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

inline QString ExcelFixture(const QString &name) {
    return QStringLiteral(CLINIC_SOURCE_DIR "/tests/fixtures/excel/") + name;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip written entry by entry with minizip.
class ZipBuilder {
  public:
    explicit ZipBuilder(const QString &path) : zip_(zipOpen64(QFile::encodeName(path).constData(), 0)) {}
    ~ZipBuilder() { close(); }
    bool add(const QString &name, const QByteArray &data, int level = Z_DEFAULT_COMPRESSION) {
        if (!zip_) return false;
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip_, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, level, 1) != ZIP_OK)
            return false;
        const bool written = zipWriteInFileInZip(zip_, data.constData(), unsigned(data.size())) == ZIP_OK;
        return zipCloseFileInZip(zip_) == ZIP_OK && written;
    }
    // An entry whose header claims a size it does not have: the data stored as is.
    bool addClaiming(const QString &name, const QByteArray &data, quint64 claimedSize) {
        if (!zip_) return false;
        zip_fileinfo info{};
        if (zipOpenNewFileInZip2_64(zip_, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    0, 0, 1, 1) != ZIP_OK)
            return false;
        const bool written = zipWriteInFileInZip(zip_, data.constData(), unsigned(data.size())) == ZIP_OK;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
        return zipCloseFileInZipRaw64(zip_, claimedSize, crc) == ZIP_OK && written;
    }
    bool close() {
        if (!zip_) return true;
        const bool ok = zipClose(zip_, nullptr) == ZIP_OK;
        zip_ = nullptr;
        return ok;
    }

  private:
    zipFile zip_;
};

// One entry of a zip, or empty when it is not there.
inline QByteArray ZipEntryBytes(const QString &path, const QString &name) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) return {};
    QByteArray bytes;
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

inline QByteArray WorksheetXml(const QByteArray &sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// The parts of a one-sheet workbook ("表1"), with optional shared strings and styles; a test
// replaces or adds parts before writing them.
inline std::map<QString, QByteArray> MinimalXlsxParts(const QByteArray &sheetData,
                                                      const QByteArray &sharedStrings = {},
                                                      const QByteArray &styles = {},
                                                      const QByteArray &workbookPr = {}) {
    const QByteArray ns = "http://schemas.openxmlformats.org/";
    std::map<QString, QByteArray> parts;
    parts["_rels/.rels"] =
        "<Relationships xmlns=\"" + ns + "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
        ns +
        "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] =
        "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
        "officeDocument/2006/relationships\">" + workbookPr +
        "<sheets><sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    QByteArray rels = "<Relationships xmlns=\"" + ns +
                      "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                      "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + ns +
                "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] =
            "<sst xmlns=\"" + ns + "spreadsheetml/2006/main\">" + sharedStrings + "</sst>";
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + ns +
                "officeDocument/2006/relationships/styles\" Target=\"/xl/styles.xml\"/>";
        parts["xl/styles.xml"] =
            "<styleSheet xmlns=\"" + ns + "spreadsheetml/2006/main\">" + styles + "</styleSheet>";
    }
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    parts["xl/worksheets/sheet1.xml"] = WorksheetXml(sheetData);
    return parts;
}

inline bool WriteZip(const QString &path, const std::map<QString, QByteArray> &parts) {
    ZipBuilder zip(path);
    for (const auto &[name, data] : parts)
        if (!zip.add(name, data)) return false;
    return zip.close();
}

// The sheet's rows, padded to its width: what a test compares against a table of texts.
inline std::vector<QStringList> ReadAllRows(const QString &path, int sheet = 0, QString *error = nullptr) {
    ExcelReader reader;
    SheetTable table;
    if (!reader.open(path) || !reader.readTable(sheet, &table)) {
        if (error) *error = reader.error();
        return {};
    }
    std::vector<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.push_back(table.paddedRow(r));
    return rows;
}
