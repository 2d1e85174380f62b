/*
 * Turns prepared pages, whose items are placed in millimetres, into PDF, PNG, paper and an Excel
 * sheet. The first three share one painting routine that takes its scale from the device behind
 * the painter, so resolution and page size must be set before a page is painted. The sheet is
 * built without painting: texts are sorted into rows and columns by position. Failures come back
 * as false with a message in *error.
 */
#include "reportlib/report_output.h"

#include "platform/excel/xlsx_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace {

// ExactMatch keeps the prepared size; a fuzzy match could swap it for a standard paper of nearly
// the same size.
QPageSize PageSizeOf(const PreparedPage &page) {
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// scale is device units per millimetre. Qt draws a pen of width 0 one pixel wide at any
// resolution, hence the 0.1 mm floor: about 2.4 units at 600 dpi. Flat caps stop a line exactly at
// its end points.
QPen PenOf(const DrawItem &item, double scale) {
    QPen pen(item.color);
    pen.setWidthF(std::max(0.1, item.lineWidth) * scale);
    pen.setStyle(Qt::PenStyle(item.penStyle));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// Items are painted in list order, so a later one covers an earlier one. The closing restore gives
// the caller its pen, font, brush and hints back.
void PaintPage(QPainter &painter, const PreparedPage &page) {
    QPaintDevice *device = painter.device();
    // Units per millimetre: 600 dpi gives about 23.62, 96 dpi about 3.78.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF &r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem &item : page.items) {
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case ReportObject::Text: {
            if (item.fill.isValid()) painter.fillRect(r, item.fill);
            if (item.frame) {
                painter.setPen(PenOf(item, sx));
                if (item.frame & FrameTop) painter.drawLine(r.topLeft(), r.topRight());
                if (item.frame & FrameBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
                if (item.frame & FrameLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frame & FrameRight) painter.drawLine(r.topRight(), r.bottomRight());
            }
            if (item.text.isEmpty()) break;
            const QFont font = ReportFont(item.fontFamily, item.fontSize, item.bold, item.italic);
            painter.setFont(font);
            painter.setPen(item.color);
            const QRectF inner = r.adjusted(kTextInsetMm * sx, 0, -kTextInsetMm * sx, 0);
            if (!item.wrap) {
                // Never cut a text: a box too small shows it whole rather than lose part of it.
                painter.drawText(inner, item.alignment | Qt::TextDontClip, item.text);
                break;
            }
            // Broken into lines as the layout measured it, so the height it made room for holds.
            QTextLayout layout(QString(), font, device);
            const QSizeF size = SetTextLines(layout, device, item.text, inner.width(), true, item.alignment);
            // QTextLayout has no vertical alignment, so the block is shifted by hand. Text taller
            // than its box spills over: 6 mm of lines in a 4 mm box start 1 mm above it when
            // centred, 2 mm above when bottom-aligned.
            double top = inner.top();
            if (item.alignment & Qt::AlignVCenter)
                top += (inner.height() - size.height()) / 2;
            else if (item.alignment & Qt::AlignBottom)
                top += inner.height() - size.height();
            layout.draw(&painter, QPointF(inner.left(), top));
            break;
        }
        case ReportObject::Line:
            painter.setPen(PenOf(item, sx));
            painter.drawLine(QPointF(item.line.x1() * sx, item.line.y1() * sy),
                             QPointF(item.line.x2() * sx, item.line.y2() * sy));
            break;
        case ReportObject::Rect:
            // Width 0 means no outline here, whereas a text frame of width 0 is still drawn at
            // PenOf's minimum.
            painter.setPen(item.lineWidth > 0 ? PenOf(item, sx) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case ReportObject::Picture: {
            if (item.picture.isNull()) break;
            // The picture keeps its proportions: 400 x 200 pixels in a 30 x 30 mm box become 30 x
            // 15 mm, with 7.5 mm free above and below.
            QSizeF fitted = QSizeF(item.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), fitted);
            target.moveCenter(r.center());
            painter.drawImage(target, item.picture);
            break;
        }
        }
    }
    painter.restore();
}

// Sizes round up so that a partial last pixel is kept: A4 at 200 dpi is 1653.5 x 2338.6, giving
// 1654 x 2339 pixels.
QImage RenderPageImage(const PreparedPage &page, double dpi) {
    const QSize pixels(int(std::ceil(page.size.width() / 25.4 * dpi)),
                       int(std::ceil(page.size.height() / 25.4 * dpi)));
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // PaintPage gets its scale from these values, so they are set before painting: 200 / 0.0254
    // rounds to 7874, which reads back as 200 dpi.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page);
    return image;
}

bool WritePdf(const PreparedReport &report, const QString &path, QString *error) {
    // Data collects in a temporary file that replaces path only on commit; an early return drops
    // it and leaves an existing file alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("文件“%1”无法写入：%2").arg(path, file.errorString());
        return false;
    }
    {
        // The block ends before the commit because the PDF's closing data is written when the
        // painter ends.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Ormareport"));
        QPainter painter;
        for (size_t i = 0; i < report.pages.size(); ++i) {
            const PreparedPage &page = report.pages[i];
            // Size and margins apply to the page started next, so they come before begin or
            // newPage. Zero margins put the origin at the paper's corner, where PaintPage's
            // coordinates start.
            writer.setPageSize(PageSizeOf(page));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (i == 0) {
                if (!painter.begin(&writer)) {
                    *error = QStringLiteral("文件“%1”无法写入").arg(path);
                    file.cancelWriting();
                    return false;
                }
            } else {
                writer.newPage();
            }
            PaintPage(painter, page);
        }
        if (painter.isActive()) painter.end();
    }
    if (!file.commit()) {
        *error = QStringLiteral("文件“%1”无法写入：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool WritePictures(const PreparedReport &report, const QString &path, QString *error) {
    const QFileInfo info(path);
    const QString base = info.absolutePath() + u'/' + info.completeBaseName();
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const QString target =
            report.pages.size() == 1 ? path : QStringLiteral("%1_%2.png").arg(base).arg(i + 1);
        QSaveFile file(target);
        // The chain stops at the first failure, so a page that could not be encoded is not
        // committed. Naming PNG keeps the format independent of the suffix of path.
        if (!file.open(QIODevice::WriteOnly) || !RenderPageImage(report.pages[i], 200).save(&file, "PNG") ||
            !file.commit()) {
            *error = QStringLiteral("文件“%1”无法写入").arg(target);
            return false;
        }
    }
    return true;
}

bool WriteExcel(const PreparedReport &report, const QString &path, QString *error) {
    // Columns: the left edges of all texts, half a millimetre apart or more.
    std::map<long, int> columnOf;
    // The key is the left edge in half millimetres: 10.0 and 10.2 both give 20 and share a column,
    // 10.3 gives 21. The map keeps its keys sorted, so numbering them in order runs from left to
    // right.
    for (const PreparedPage &page : report.pages)
        for (const DrawItem &item : page.items)
            if (item.kind == ReportObject::Text && !item.text.trimmed().isEmpty())
                columnOf[std::lround(item.rect.left() * 2)] = 0;
    int next = 0;
    for (auto &[x, column] : columnOf)
        column = next++;

    const QString folder = QFileInfo(path).absolutePath();
    // Placed in the target folder so that the final rename stays on one file system. Opening it
    // reserves a unique name; it is closed again because the library writes by file name.
    QTemporaryFile temp(folder + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!temp.open()) {
        *error = QStringLiteral("文件“%1”无法写入").arg(path);
        return false;
    }
    const QByteArray tempPath = QFile::encodeName(temp.fileName());
    temp.close();
    lxw_workbook *book = workbook_new(tempPath.constData());
    if (!book) {
        *error = QStringLiteral("文件“%1”无法写入").arg(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");

    // Row by row: each band print, and inside it the texts that share a line (within 1 mm).
    int sheetRow = -1;
    int lastPrint = -1;
    double lastTop = 0;
    for (const PreparedPage &page : report.pages) {
        std::vector<const DrawItem *> texts;
        for (const DrawItem &item : page.items)
            if (item.kind == ReportObject::Text && !item.text.trimmed().isEmpty()) texts.push_back(&item);
        std::stable_sort(texts.begin(), texts.end(), [](const DrawItem *a, const DrawItem *b) {
            if (a->row != b->row) return a->row < b->row;
            if (a->rect.top() != b->rect.top()) return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        for (const DrawItem *item : texts) {
            // lastTop stays at the text that opened the row, so small steps do not add up: tops
            // 10.0, 10.8 and 11.2 in one print give two rows. This relies on the sort by print and
            // top above.
            if (item->row != lastPrint || item->rect.top() > lastTop + 1.0) {
                ++sheetRow;
                lastPrint = item->row;
                lastTop = item->rect.top();
            }
            // The texts passed the same filter as in the column pass, so the key exists; if the
            // filters differed, operator[] would add column 0 without a word.
            const int column = columnOf[std::lround(item->rect.left() * 2)];
            if (item->numeric)
                worksheet_write_number(sheet, lxw_row_t(sheetRow), lxw_col_t(column), item->number, money);
            else
                worksheet_write_string(sheet, lxw_row_t(sheetRow), lxw_col_t(column),
                                       EscapeXlsxText(item->text.simplified()).toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and frees the workbook with its sheet and formats, so none of them
    // may be used afterwards.
    const lxw_error status = workbook_close(book);
    if (status != LXW_NO_ERROR) {
        QFile::remove(temp.fileName());
        *error = QStringLiteral("文件“%1”无法写入：%2").arg(path, QString::fromUtf8(lxw_strerror(status)));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(temp.fileName(), path)) {
        QFile::remove(temp.fileName());
        *error = QStringLiteral("文件“%1”无法写入").arg(path);
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool PrintPages(const PreparedReport &report, QPrinter &printer, QString *error) {
    // Full page puts the origin at the paper's corner instead of the printable area's, as
    // PaintPage's coordinates need.
    printer.setFullPage(true);
    printer.setDocName(report.title);
    QPainter painter;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages[i];
        printer.setPageSize(PageSizeOf(page));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        if (i == 0) {
            if (!painter.begin(&printer)) {
                *error = QStringLiteral("打印机“%1”无法打印").arg(printer.printerName());
                return false;
            }
        } else if (!printer.newPage()) {
            *error = QStringLiteral("打印机“%1”无法打印").arg(printer.printerName());
            painter.end();
            return false;
        }
        PaintPage(painter, page);
    }
    if (painter.isActive()) painter.end();
    return true;
}
