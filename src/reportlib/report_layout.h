#pragma once
// Lays a template out with its data: the prepared report, page by page, in millimetres. The
// preview, the printer, PDF, pictures and Excel all draw the same prepared pages.

#include "reportlib/report_data.h"
#include "reportlib/report_template.h"

#include <QFont>
#include <QTextLayout>
#include <optional>

struct DrawItem {
    ReportObject::Kind kind = ReportObject::Text;
    QRectF rect; // mm on the page
    QLineF line; // mm on the page (lines)
    QString text;
    QString fontFamily;
    double fontSize = 9;
    bool bold = false, italic = false, wrap = true;
    int alignment = 0;
    int frame = 0;
    double lineWidth = 0.2;
    int penStyle = 1;
    QColor color = Qt::black;
    QColor fill;
    QImage picture;
    int row = 0;          // the band print it belongs to, counted over the whole report
    bool numeric = false; // a money or number field: Excel gets the number
    double number = 0;
};

struct PreparedPage {
    QSizeF size; // mm
    std::vector<DrawItem> items;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
};

// Paper chosen in the page setup in place of the template's; the margins stay the template's.
struct PageOverride {
    QSizeF size; // mm; height 0 keeps a roll
};

// False with *error when the template names a variable, data set or field that was not given.
bool LayoutReport(const ReportTemplate &report, const ReportData &data, PreparedReport *out, QString *error,
                  const std::optional<PageOverride> &page = std::nullopt);

// The font of a text object; hinting is off so that every device measures it alike.
QFont ReportFont(const QString &family, double points, bool bold, bool italic);
// Sets the text in the layout (made with the font and device given) in lines of the width, in
// the device's units, as a text is measured and drawn: with wrap, at word boundaries, and
// inside a word that no line holds whole. Line breaks in the text start new lines. Returns
// the size the lines take.
QSizeF SetTextLines(QTextLayout &layout, const QPaintDevice *device, const QString &text, double width, bool wrap,
                    int alignment = 0);
// The size in mm the text takes when set in a box of the given width. Without wrap a line can
// come out wider than the box.
QSizeF TextSizeMm(const QString &text, const QFont &font, double widthMm, bool wrap);
inline double TextHeightMm(const QString &text, const QFont &font, double widthMm, bool wrap) {
    return TextSizeMm(text, font, widthMm, wrap).height();
}
// Horizontal room kept free inside a text box, each side.
constexpr double kTextInsetMm = 0.4;
