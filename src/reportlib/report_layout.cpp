/*
 * Lays out a report in one downward pass over the pages. Layout::Run sorts the bands by kind,
 * checks their data sets, and places titles, headers, data rows with details, summaries and
 * footers at the cursor y_. A band is first rendered into a BandPrint, whose height decides about
 * a page break, and then copied to the page. rows_ and rowNumber_ carry the loop position into the
 * evaluation of fields, so they must be set before a band is rendered. A failure leaves its text
 * in error_ and ends the run.
 */
#include "reportlib/report_layout.h"

#include "reportlib/report_format.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace {

// Page numbers are known only once every page is laid out; they stand in as these markers.
const QString pageNumberMark = QStringLiteral("\u0001P\u0001");
// Both marks must contain U+0001, because Run looks for that character before it tries the
// replacements.
const QString pageCountMark = QStringLiteral("\u0001T\u0001");

// Metrics are taken at the resolution the PDF is written with.
constexpr double kMeasureDpi = 600;

// The image is not drawn on; it only gives the font metrics a resolution, 600 / 0.0254 = 23622
// dots per metre. It is static because a QTextLayout keeps a pointer to its device.
const QImage &MeasureDevice() {
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// The height can exceed the band's own when a text grew. Positions stay relative to the band, so a
// finished print can still go to another page or column.
struct BandPrint {
    double height = 0;
    std::vector<DrawItem> items; // band-relative
};

// Serves a single run: the band lists, pages and counters fill up and are not reset. The template
// and the data are held by reference, and the band lists point into the template, so both must
// outlive the object.
class Layout {
  public:
    Layout(const ReportTemplate &report, const ReportData &data, const std::optional<PageOverride> &override)
        : report_(report), data_(data), page_(report.page) {
        // An override without a width is ignored. A height of 0 or less turns the page into a
        // roll, even if the template asks for a sheet.
        if (override && override->size.width() > 0) {
            page_.size = override->size;
            page_.roll = override->size.height() <= 0;
        }
        contentLeft_ = page_.margins.left();
        contentWidth_ = page_.size.width() - page_.margins.left() - page_.margins.right();
    }

    // *out is written only at the very end, so a failed run leaves the caller's report as it was.
    bool Run(PreparedReport *out, QString *error) {
        out_.title = report_.title;
        for (const ReportBand &band : report_.bands) {
            switch (band.kind) {
            case ReportBand::Title: titles_.push_back(&band); break;
            case ReportBand::Header: headers_.push_back(&band); break;
            case ReportBand::Footer: footers_.push_back(&band); break;
            case ReportBand::Summary: summaries_.push_back(&band); break;
            case ReportBand::Data: groups_.push_back({&band, {}}); break;
            // A detail belongs to the data band last seen, so the template must list a data band
            // before its first detail.
            case ReportBand::Detail: groups_.back().details.push_back(&band); break;
            }
        }
        for (const ReportBand *footer : footers_)
            footerHeight_ += footer->height;
        // Every data set a band prints from must have been handed in.
        for (const Group &g : groups_) {
            // PlaceGroup and PlaceDetail use the set pointers without a null check and rely on
            // this one.
            if (!RequireSet(g.data->dataset)) return Fail(error);
            for (const ReportBand *d : g.details)
                if (!RequireSet(d->dataset)) return Fail(error);
            // The rows of a column line are held back and placed side by side, while details go
            // directly under their own row.
            if (g.data->columns > 1 && !g.details.empty()) {
                error_ = QStringLiteral("分栏的数据带不能带明细带（第%1行）").arg(g.data->sourceLine);
                return Fail(error);
            }
        }
        // Needs the sorted bands and the footer height from above. The page is opened before any
        // row is looked at, so a report without rows still has one page.
        NewPage(true);
        if (!ok_) return Fail(error);
        for (const Group &g : groups_)
            if (!PlaceGroup(g)) return Fail(error);
        for (const ReportBand *s : summaries_)
            if (!PlaceBand(*s)) return Fail(error);
        // Earlier pages got their footers in MakeRoom; this closes the last one.
        if (!FinishPage()) return Fail(error);
        if (!ok_) return Fail(error);
        // The total is final only now. On the first of three pages the two marks become 1 and 3.
        const QString count = QString::number(out_.pages.size());
        for (size_t i = 0; i < out_.pages.size(); ++i)
            for (DrawItem &item : out_.pages[i].items)
                if (item.kind == ReportObject::Text && item.text.contains(u'\u0001'))
                    item.text.replace(pageNumberMark, QString::number(i + 1)).replace(pageCountMark, count);
        *out = std::move(out_);
        return true;
    }

  private:
    struct Group {
        const ReportBand *data;
        std::vector<const ReportBand *> details;
    };

    bool Fail(QString *error) {
        *error = error_;
        return false;
    }

    bool RequireSet(const QString &alias) {
        if (data_.dataSet(alias)) return true;
        error_ = QStringLiteral("报表模板引用的数据集“%1”没有提供").arg(alias);
        return false;
    }

    // --- evaluation -----------------------------------------------------------------------

    bool Evaluate(const ReportObject &o, QString *text, bool *numeric, double *number) {
        text->clear();
        *numeric = false;
        // Counts variables and fields, not literals or row numbers. A label followed by a money
        // field has two parts and stays text, although NoteNumber has already flagged the number.
        int references = 0;
        for (const TextPart &part : o.parts) {
            switch (part.kind) {
            case TextPart::Literal: *text += part.text; break;
            case TextPart::PageNumber: *text += pageNumberMark; break;
            case TextPart::PageCount: *text += pageCountMark; break;
            case TextPart::RowNumber: *text += QString::number(rowNumber_); break;
            case TextPart::Variable: {
                const QVariant *v = data_.variable(part.text);
                if (!v) {
                    error_ = QStringLiteral("报表模板引用的变量“%1”没有提供（第%2行）")
                                 .arg(part.text)
                                 .arg(o.sourceLine);
                    return false;
                }
                *text += FormatValue(*v, o.format);
                ++references;
                NoteNumber(*v, o.format, numeric, number);
                break;
            }
            case TextPart::Field: {
                const DataSet *set = data_.dataSet(part.alias);
                if (!set) {
                    error_ = QStringLiteral("报表模板引用的数据集“%1”没有提供（第%2行）")
                                 .arg(part.alias)
                                 .arg(o.sourceLine);
                    return false;
                }
                const int field = set->fieldIndex(part.field);
                if (field < 0) {
                    error_ = QStringLiteral("数据集“%1”没有字段“%2”（第%3行）")
                                 .arg(part.alias, part.field)
                                 .arg(o.sourceLine);
                    return false;
                }
                // Outside its own band a field reads the set's current row: the first one.
                const int row = rows_.value(set->alias().toLower(), 0);
                // When the set has no rows, row 0 is still asked for.
                const QVariant v = set->value(row, field);
                *text += FormatValue(v, o.format);
                ++references;
                NoteNumber(v, o.format, numeric, number);
                break;
            }
            }
        }
        // Only a text that is one money or number value alone goes to Excel as a number.
        if (references != 1 || o.parts.size() != 1) *numeric = false;
        return true;
    }

    // Reads the number from the value's text, so a numeric string counts too. Money is rounded to
    // cents, 2.346 to 2.35, to agree with the printed text. On a failed read both outputs keep
    // what the caller put there.
    static void NoteNumber(const QVariant &v, const QString &format, bool *numeric, double *number) {
        if (format != u"money" && format != u"number") return;
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(n)) {
            *numeric = true;
            *number = format == u"money" ? std::round(n * 100.0) / 100.0 : n;
        }
    }

    bool RenderBand(const ReportBand &band, BandPrint *print) {
        print->items.clear();
        // growth, shift and print->items share the index of band.objects. The sort further down
        // therefore orders indices only, and the items keep the template's drawing order.
        std::vector<double> growth(band.objects.size(), 0.0);
        double originalBottom = 0;
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            DrawItem item;
            item.kind = o.kind;
            item.rect = o.rect;
            item.line = o.line;
            // An empty family or a size of 0 or less means the page's default font.
            item.fontFamily = o.fontFamily.isEmpty() ? page_.fontFamily : o.fontFamily;
            item.fontSize = o.fontSize > 0 ? o.fontSize : page_.fontSize;
            item.bold = o.bold;
            item.italic = o.italic;
            item.wrap = o.wrap;
            item.alignment = o.alignment;
            item.frame = o.frame;
            item.lineWidth = o.lineWidth;
            item.penStyle = o.penStyle;
            item.color = o.color;
            item.fill = o.fill;
            item.picture = o.picture;
            item.row = rowCounter_;
            if (o.kind == ReportObject::Text) {
                if (!Evaluate(o, &item.text, &item.numeric, &item.number)) return false;
                if (o.grow) {
                    const QFont font = ReportFont(item.fontFamily, item.fontSize, item.bold, item.italic);
                    // The text is set in the box less the inset on both sides, at least 0.5 mm so
                    // that the width stays positive. A box 40 mm wide leaves 39.2 mm; if the lines
                    // take 8 mm, 8.4 mm are needed, and a box 5 mm high grows by 3.4 mm. Boxes do
                    // not shrink.
                    const double needed =
                        TextHeightMm(item.text, font, std::max(0.5, o.rect.width() - 2 * kTextInsetMm),
                                     o.wrap) +
                        0.4;
                    growth[i] = std::max(0.0, needed - o.rect.height());
                    item.rect.setHeight(o.rect.height() + growth[i]);
                }
            }
            originalBottom = std::max(originalBottom, o.rect.bottom());
            print->items.push_back(std::move(item));
        }
        // Whatever starts below a grown text moves down by as much as that text grew, on top of
        // how far the text itself was moved: taken from the top down, the shifts add up.
        std::vector<size_t> order(band.objects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The order guarantees that shift[g] is final before a lower object reads it. Objects with
        // equal tops keep the template's order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return band.objects[a].rect.top() < band.objects[b].rect.top();
        });
        std::vector<double> shift(band.objects.size(), 0.0);
        double newBottom = originalBottom;
        for (size_t n = 0; n < order.size(); ++n) {
            const size_t i = order[n];
            const QRectF &r = band.objects[i].rect;
            for (size_t m = 0; m < n; ++m) {
                const size_t g = order[m];
                // Say A covers 0 to 5 and grows by 3, B covers 5 to 10 and grows by 2, and C
                // starts at 10. B moves by 3; C takes the larger of 3 (from A) and 3 + 2 (from B),
                // so 5. An object beside a grown text stays put, and the 0.01 mm lets touching
                // edges count as below.
                if (growth[g] > 0 && r.top() >= band.objects[g].rect.bottom() - 0.01)
                    shift[i] = std::max(shift[i], shift[g] + growth[g]);
            }
            DrawItem &item = print->items[i];
            item.rect.translate(0, shift[i]);
            item.line.translate(0, shift[i]);
            newBottom = std::max(newBottom, item.rect.bottom());
        }
        // The band grows by how far its lowest edge moved, not by the sum of the growths. With a
        // height of 20 and a lowest edge going from 15 to 18 it becomes 23, which keeps the 5 mm
        // of space underneath.
        print->height = band.height + std::max(0.0, newBottom - originalBottom);
        // Counts renderings, headers and footers included, so the cells of a column line get
        // different numbers.
        ++rowCounter_;
        return true;
    }

    // --- pages ----------------------------------------------------------------------------

    void NewPage(bool first) {
        // Titles go on the first page only, headers on each page. Having no return value, this
        // reports failure through ok_, and the && keeps further bands from being rendered after
        // one has failed.
        PreparedPage page;
        page.size = page_.size;
        out_.pages.push_back(std::move(page));
        y_ = page_.margins.top();
        if (first)
            for (const ReportBand *t : titles_)
                ok_ = ok_ && PlaceUnbroken(*t);
        for (const ReportBand *h : headers_)
            ok_ = ok_ && PlaceUnbroken(*h);
        // Where the body starts under the headers; MakeRoom compares against it to tell whether
        // the page holds any body yet.
        bodyTop_ = y_;
    }

    // Prints the footers and moves y_ away from the body, so only NewPage or the end of the run
    // may follow. On a roll the footers come straight after the body and the page is cut to length
    // in whole millimetres: y_ at 83.2 with a margin of 3 gives 87. On a sheet they start at a
    // fixed height.
    bool FinishPage() {
        PreparedPage &page = out_.pages.back();
        if (page_.roll) {
            for (const ReportBand *f : footers_)
                if (!PlaceUnbroken(*f)) return false;
            page.size.setHeight(std::ceil(y_ + page_.margins.bottom()));
            return true;
        }
        y_ = page_.size.height() - page_.margins.bottom() - footerHeight_;
        for (const ReportBand *f : footers_)
            if (!PlaceUnbroken(*f)) return false;
        return true;
    }

    // The same height at which FinishPage starts the footers; the two must change together, or the
    // body and the footers would overlap.
    double BottomLimit() const { return page_.size.height() - page_.margins.bottom() - footerHeight_; }

    // Leaves y_ alone, so that several prints can be put side by side before the caller advances
    // once by the tallest.
    void Put(const BandPrint &print, double x) {
        PreparedPage &page = out_.pages.back();
        for (DrawItem item : print.items) {
            item.rect.translate(contentLeft_ + x, y_);
            item.line.translate(contentLeft_ + x, y_);
            page.items.push_back(std::move(item));
        }
    }

    // Titles, headers and footers are placed from within NewPage and FinishPage. Going through
    // MakeRoom there would call those two again.
    bool PlaceUnbroken(const ReportBand &band) {
        BandPrint print;
        if (!RenderBand(band, &print)) return false;
        Put(print, 0);
        y_ += print.height;
        return true;
    }

    // Starts a new page when the print does not fit under what is already on this one.
    void MakeRoom(double height) {
        if (page_.roll || !ok_) return;
        // With a limit of 275 and y_ at 270, a print of 8 mm goes to a new page. The second
        // condition keeps a print taller than the page from leaving a page with nothing but
        // headers behind; it is placed on the empty page and runs over.
        if (y_ + height > BottomLimit() + 0.01 && y_ > bodyTop_ + 0.01) {
            ok_ = FinishPage();
            // Runs even if a footer failed, but ok_ is then false and no further band is rendered,
            // so the first error text survives.
            NewPage(false);
        }
    }

    bool PlaceBand(const ReportBand &band) {
        BandPrint print;
        // Rendering comes first because the grown height is needed for the page break. The print
        // is not rendered again for the new page.
        if (!RenderBand(band, &print)) return false;
        MakeRoom(print.height);
        Put(print, 0);
        y_ += print.height;
        return ok_;
    }

    bool PlaceGroup(const Group &g) {
        const DataSet *set = data_.dataSet(g.data->dataset);
        const QString alias = set->alias().toLower();
        const int columns = g.data->columns;
        // A width given in the template wins; otherwise the columns share the content width
        // equally, 190 mm in two columns giving 95 each.
        const double columnWidth =
            columns > 1 ? (g.data->columnWidth > 0 ? g.data->columnWidth : contentWidth_ / columns)
                        : contentWidth_;
        std::vector<BandPrint> line;
        // Places the collected cells as one line. Room is made for the tallest cell, so a line is
        // not split between pages.
        auto flushLine = [&] {
            if (line.empty()) return;
            double height = 0;
            for (const BandPrint &p : line)
                height = std::max(height, p.height);
            MakeRoom(height);
            for (size_t c = 0; c < line.size(); ++c)
                Put(line[c], double(c) * columnWidth);
            y_ += height;
            line.clear();
        };
        for (int row = 0; row < set->rowCount(); ++row) {
            // Set before rendering and kept while the row is placed. If the row causes a page
            // break, a field of this set in the new page's header shows this row too.
            rows_[alias] = row;
            rowNumber_ = row + 1;
            BandPrint print;
            if (!RenderBand(*g.data, &print)) return false;
            if (columns > 1) {
                line.push_back(std::move(print));
                // Seven rows in three columns give lines of 3, 3 and 1; the last is left for the
                // flush after the loop.
                if (int(line.size()) == columns) flushLine();
                continue;
            }
            MakeRoom(print.height);
            Put(print, 0);
            y_ += print.height;
            for (const ReportBand *detail : g.details)
                if (!PlaceDetail(*detail, *set, row)) return false;
            if (!ok_) return false;
        }
        flushLine();
        // From here on fields of this set read its first row again, in the summaries for instance.
        rows_.remove(alias);
        return ok_;
    }

    // Keys are compared as text, so that an integer 7, a real 7.0 and the string "7 " match
    // although the two sets deliver different types. Letter case still counts.
    static QString KeyText(const QVariant &v) {
        if (v.typeId() == QMetaType::Double) return ReportNumberText(v.toDouble());
        return v.toString().trimmed();
    }

    bool PlaceDetail(const ReportBand &band, const DataSet &master, int masterRow) {
        const DataSet *set = data_.dataSet(band.dataset);
        // Key names that came with the data set take precedence over those in the template,
        // separately for each side.
        const QString key = set->key().isEmpty() ? band.key : set->key();
        const QString masterKey = set->masterKey().isEmpty() ? band.masterKey : set->masterKey();
        int keyField = -1, masterField = -1;
        // With no key named on either side both indices stay -1, and the whole detail set is
        // printed under each master row.
        if (!key.isEmpty() || !masterKey.isEmpty()) {
            keyField = set->fieldIndex(key);
            masterField = master.fieldIndex(masterKey);
            if (keyField < 0 || masterField < 0) {
                error_ = QStringLiteral("明细带“%1”的关联字段“%2”=“%3.%4”不存在（第%5行）")
                             .arg(set->alias(), key, master.alias(), masterKey)
                             .arg(band.sourceLine);
                return false;
            }
        }
        const QString wanted = masterField >= 0 ? KeyText(master.value(masterRow, masterField)) : QString();
        const QString alias = set->alias().toLower();
        // rowNumber_ is shared with the master band. Details count their own printed rows from 1,
        // skipped rows not included, and the master's number is put back afterwards.
        const int outerRowNumber = rowNumber_;
        int printed = 0;
        for (int row = 0; row < set->rowCount(); ++row) {
            if (keyField >= 0 && KeyText(set->value(row, keyField)) != wanted) continue;
            rows_[alias] = row;
            rowNumber_ = ++printed;
            // Each detail row makes its own room, so a page can break between a master row and its
            // details.
            if (!PlaceBand(band)) return false;
        }
        rows_.remove(alias);
        rowNumber_ = outerRowNumber;
        return true;
    }

    const ReportTemplate &report_;
    const ReportData &data_;
    // A copy, so that the override can change size and roll without touching the template.
    PageSetup page_;
    double contentLeft_ = 0, contentWidth_ = 0;
    std::vector<const ReportBand *> titles_, headers_, footers_, summaries_;
    std::vector<Group> groups_;
    double footerHeight_ = 0;
    PreparedReport out_;
    // Both in mm from the top edge of the page; y_ is where the next band goes.
    double y_ = 0, bodyTop_ = 0;
    QHash<QString, int> rows_; // current row by lower-case alias
    int rowNumber_ = 0;
    int rowCounter_ = 0;
    // Carries failures out of NewPage, MakeRoom and flushLine, which return nothing; callers have
    // to check it after using them.
    bool ok_ = true;
    QString error_;
};

} // namespace

QFont ReportFont(const QString &family, double points, bool bold, bool italic) {
    QFont font;
    // The installed CJK fonts follow the template's own choice. WenQuanYi comes first: Noto CJK
    // shares glyphs with the Kangxi radicals, and a PDF's text would then read back as radicals.
    font.setFamilies({family, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// The layout must have been made for the same device as the one given here, since the leading is
// measured separately from the lines.
QSizeF SetTextLines(QTextLayout &layout, const QPaintDevice *device, const QString &text, double width, bool wrap,
                    int alignment) {
    QString lines = text;
    // QTextLayout does not break lines at a newline character, only at the Unicode separator.
    lines.replace(u'\n', QChar::LineSeparator);
    layout.setText(lines);
    // Only the horizontal part is used; vertical placement is left to the caller.
    QTextOption option(Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask);
    // At word boundaries, and inside a word only where no line holds it whole (a 50-digit code
    // on a 58 mm roll), so nothing runs past the box.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // Lines are spaced by the font's leading, as QPainter::drawText spaces them.
    const double leading = QFontMetricsF(layout.font(), device).leading();
    double height = 0, widest = 0;
    layout.beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // Leading goes between lines, not above the first: three lines of 100 with a leading of 10
        // take 320.
        if (n > 0) height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QSizeF TextSizeMm(const QString &text, const QFont &font, double widthMm, bool wrap) {
    QTextLayout layout(QString(), font, &MeasureDevice());
    const double width = widthMm / 25.4 * kMeasureDpi;
    // An empty text is measured as one space, so it still has the height of a line. Widths go in
    // as dots and come back as mm: 50.8 mm is 1200 dots.
    const QSizeF size = SetTextLines(layout, &MeasureDevice(), text.isEmpty() ? QStringLiteral(" ") : text, width, wrap);
    return size / kMeasureDpi * 25.4;
}

bool LayoutReport(const ReportTemplate &report, const ReportData &data, PreparedReport *out, QString *error,
                  const std::optional<PageOverride> &page) {
    // A fresh Layout per call keeps counters and pages of one report out of the next. error must
    // not be null; it is written only on failure.
    Layout layout(report, data, page);
    return layout.Run(out, error);
}
