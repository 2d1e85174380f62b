#pragma once
// Lays a template out with its data: the prepared report, page by page, in millimetres. The
// preview, the printer, PDF, pictures and Excel all draw the same prepared pages.

#include "reportlib/report_data.h"
#include "reportlib/report_template.h"

#include <QFont>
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
// The size in mm the text takes when set in a box of the given width: a word longer than the
// box is not broken, so the width can come out larger than the box.
QSizeF TextSizeMm(const QString &text, const QFont &font, double widthMm, bool wrap);
inline double TextHeightMm(const QString &text, const QFont &font, double widthMm, bool wrap) {
    return TextSizeMm(text, font, widthMm, wrap).height();
}
// Horizontal room kept free inside a text box, each side.
constexpr double kTextInsetMm = 0.4;
