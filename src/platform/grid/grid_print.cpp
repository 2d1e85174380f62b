/*
 * Paints a whole grid onto a paged device: an optional title, then the rows from top to bottom,
 * with the header row repeated on each page. PrintTo first measures the visible columns and picks
 * one scale, so that from there on all geometry is in screen pixels, taken from the control's own
 * row heights and column widths. Its lambda drawRow paints one grid row at a given height and
 * resolves merges, while the loop at the end decides where pages break.
 */
#include "platform/grid/grid_control.h"

#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double kScreenDpi = 96.0;

// Fonts in points are sized for the device; the painter is scaled from screen pixels, so the
// font must be given in those pixels too.
QFont InScreenPixels(QFont font) {
    // Example: 9 pt becomes 9 * 96 / 72 = 12 px. A font already set in pixels reports a point size
    // of -1 and passes through unchanged.
    if (font.pointSizeF() > 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * kScreenDpi / 72.0)));
    return font;
}

// Draws with the pen the caller has set, so box and tick take the cell's text colour. The box is
// at most 11 px and leaves 4 px of the row's height free: a 12 px row gets an 8 px box.
void DrawCheck(QPainter &p, const QRectF &cell, bool ticked) {
    const double side = std::min(11.0, cell.height() - 4);
    const QRectF box(cell.left() + 4, cell.center().y() - side / 2, side, side);
    p.drawRect(box);
    if (!ticked) return;
    const QPointF points[] = {{box.left() + side * 0.2, box.top() + side * 0.55},
                              {box.left() + side * 0.42, box.top() + side * 0.78},
                              {box.left() + side * 0.82, box.top() + side * 0.22}};
    p.drawPolyline(points, 3);
}

} // namespace

int GridControl::PrintTo(QPagedPaintDevice &device) const {
    QPainter painter(&device);
    if (!painter.isActive()) return 0;

    std::vector<int> columns;  // visible columns and their left edges in screen pixels
    std::vector<double> lefts;
    double total = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        const int width = ColumnWidth(c);
        if (width <= 0) continue;
        columns.push_back(c);
        lefts.push_back(total);
        total += width;
    }
    std::vector<double> columnLeft(ColumnCount() + 1, -1);
    for (size_t i = 0; i < columns.size(); ++i) columnLeft[columns[i]] = lefts[i];

    const double toDevice = device.logicalDpiX() / kScreenDpi;
    double scale = toDevice;
    // The grid is shrunk to fit the width but not enlarged. At 600 dpi the scale is 6.25; columns
    // of 800 px would need 5000 dots, so on a page 4000 wide it falls to 5, and the page then
    // measures 800 px across.
    if (total > 0 && total * scale > device.width()) scale = device.width() / total;
    painter.scale(scale, scale);
    const double pageWidth = device.width() / scale, pageHeight = device.height() / scale;

    const bool headerRow = model_->firstRowAsHeader();
    const QFont gridFont = InScreenPixels(font());
    const QFont headerFont = InScreenPixels(horizontalHeader()->font());
    const QColor lineColour(160, 160, 160);

    auto spanOf = [&](int row, int column) -> const GridRange * {
        for (const GridRange &m : merges_)
            if (m.contains(row, column)) return &m;
        return nullptr;
    };
    auto widthOf = [&](int left, int right) {
        double w = 0;
        for (int c = left; c <= right; ++c) w += ColumnWidth(c);
        return w;
    };
    auto heightOf = [&](int top, int bottom) {
        double h = 0;
        for (int r = top; r <= bottom; ++r) h += RowHeight(r);
        return h;
    };

    auto drawRow = [&](int row, double y) {
        for (int column : columns) {
            // A merge is drawn once, from its first visible column and top row, with the
            // anchor cell's text and style; in the view's header row it cannot reach below.
            int anchorRow = row, anchorColumn = column, right = column, bottom = row;
            if (const GridRange *merge = spanOf(row, column)) {
                int top = merge->top;
                bottom = merge->bottom;
                // The header row is split off a merge that crosses it: rows 0 to 2 become row 0
                // alone and a second block of rows 1 to 2, whose text and style come from row 1.
                if (headerRow) {
                    if (row == 0) bottom = 0;
                    else top = std::max(top, 1);
                }
                int firstVisible = merge->left;
                while (firstVisible < merge->right && ColumnWidth(firstVisible) <= 0) ++firstVisible;
                // The other cells of the merge paint nothing, or they would cover the block. If
                // the left column of a merge over 2 to 4 is hidden, the block starts at column 3
                // but still shows column 2's text.
                if (row != top || column != firstVisible) continue;
                anchorRow = top;
                anchorColumn = merge->left;
                right = merge->right;
            }
            const QRectF cell(columnLeft[column], y, widthOf(column, right), heightOf(row, bottom));
            const bool header = row == 0 && headerRow;

            if (auto back = model_->backColour(anchorRow, anchorColumn)) painter.fillRect(cell, *back);
            else if (header) painter.fillRect(cell, QColor(236, 236, 236));
            painter.setPen(lineColour);
            painter.drawRect(cell);

            const auto ownFont = model_->font(anchorRow, anchorColumn);
            painter.setFont(ownFont ? InScreenPixels(*ownFont) : header ? headerFont : gridFont);
            painter.setPen(model_->textColour(anchorRow, anchorColumn).value_or(Qt::black));
            if (model_->isCheckCell(anchorRow, anchorColumn)) {
                DrawCheck(painter, cell, model_->checked(anchorRow, anchorColumn));
                continue;
            }
            const int alignment =
                header ? model_->headerData(anchorColumn, Qt::Horizontal, Qt::TextAlignmentRole).toInt()
                       : int(model_->alignment(anchorRow, anchorColumn));
            painter.drawText(cell.adjusted(3, 1, -3, -1), alignment | Qt::TextSingleLine,
                             model_->shownText(anchorRow, anchorColumn));
        }
    };

    int pages = 1;
    double y = 0;
    if (!printTitle_.isEmpty()) {
        QFont titleFont(ResolveFontFamily(printFontFamily_.isEmpty() ? font().family() : printFontFamily_));
        // The size is in points; 20, used when none is set, gives 27 px.
        titleFont.setPixelSize(qRound((printFontSize_ > 0 ? printFontSize_ : 20) * kScreenDpi / 72.0));
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        const double h = QFontMetricsF(titleFont, &device).height() * 1.6;
        painter.drawText(QRectF(0, 0, std::max(pageWidth, total), h), Qt::AlignCenter, printTitle_);
        y = h;
    }
    const double headerHeight = headerRow && RowCount() > 0 ? RowHeight(0) : 0;
    if (headerRow && RowCount() > 0) {
        drawRow(0, y);
        y += headerHeight;
    }
    bool rowOnPage = false;
    for (int row = headerRow ? 1 : 0; row < RowCount(); ++row) {
        const double h = RowHeight(row);
        if (h <= 0) continue;
        // A page takes at least one row before it may break, so a row taller than the page does
        // not leave a page with nothing but the header. With 1000 px of height, a 20 px row at y =
        // 990 moves to the next page.
        if (rowOnPage && y + h > pageHeight) {
            device.newPage();
            ++pages;
            y = 0;
            if (headerRow) {
                drawRow(0, y);
                y += headerHeight;
            }
            rowOnPage = false;
        }
        drawRow(row, y);
        y += h;
        rowOnPage = true;
    }
    return pages;
}
