/*
 * Reads a report template from XML into plain structures that a layout can work from, and rejects
 * what it does not know instead of ignoring it. A single reader object walks the stream from the
 * root to the page and bands and on to each band's objects, and every level must leave the stream
 * at the end of its own element for the level above to go on. The first failure is kept with its
 * line number and stops the walk. Texts are then split into literals and bracketed references, and
 * the caller's template is replaced only when the whole file was accepted.
 */
#include "reportlib/report_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace {

// One object serves one template: the stream position and the failure state are not reset, so Read
// is meant to be called once. The element readers expect the stream to stand on their start tag.
class TemplateReader {
  public:
    TemplateReader(const QByteArray &xml, QString folder) : xml_(xml), folder_(std::move(folder)) {}

    // ReadReport consumes the whole root element, so this loop normally sees one start tag. Stream
    // errors are looked at last, which lets an earlier and more precise message from Fail stand.
    bool Read(ReportTemplate *report, QString *error) {
        bool sawReport = false;
        while (!xml_.atEnd() && ok_) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                if (sawReport || xml_.name() != u"report") {
                    Fail(QStringLiteral("模板的根元素应为 <report>"));
                    break;
                }
                sawReport = true;
                ReadReport(report);
            }
        }
        if (ok_ && xml_.hasError()) Fail(xml_.errorString());
        if (ok_ && !sawReport) Fail(QStringLiteral("文件不是报表模板"));
        if (!ok_) *error = error_;
        return ok_;
    }

  private:
    // Only the first failure counts; later calls return at once, so callers may carry on after a
    // failure without spoiling the message. The line is where the reader stands now, so Fail has
    // to be called before reading on.
    void Fail(const QString &what) {
        if (!ok_) return;
        ok_ = false;
        error_ = QStringLiteral("第%1行：%2").arg(xml_.lineNumber()).arg(what);
    }

    // Every attribute of the element must be one of the known ones: a misspelt name would
    // otherwise be dropped without a word.
    void CheckAttributes(std::initializer_list<const char16_t *> known) {
        for (const QXmlStreamAttribute &a : xml_.attributes()) {
            bool found = false;
            for (const char16_t *k : known)
                if (a.name() == QStringView(k)) found = true;
            if (!found) Fail(QStringLiteral("<%1> 没有属性 %2").arg(xml_.name(), a.name()));
        }
    }

    // With no fallback given, an absent attribute comes back as a null string, which Number,
    // Colour and the margin code use to tell that it was left out.
    QString Text(const char16_t *name, const QString &fallback = {}) {
        const auto attributes = xml_.attributes();
        const QString key = QString::fromUtf16(name);
        return attributes.hasAttribute(key) ? attributes.value(key).toString() : fallback;
    }

    // The fallback is not checked against the range. Callers use this to spot a missing value:
    // with low at 0, a result of -1 cannot have been written in the template. The isfinite test is
    // needed because NaN compares false with both limits and would pass them.
    double Number(const char16_t *name, double fallback, double low = 0, double high = 10000) {
        const QString text = Text(name);
        if (text.isNull()) return fallback;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < low || v > high) {
            Fail(QStringLiteral("属性 %1=\"%2\" 不是 %3 到 %4 之间的数")
                     .arg(QStringView(name), text)
                     .arg(low)
                     .arg(high));
            return fallback;
        }
        return v;
    }

    bool Flag(const char16_t *name, bool fallback) {
        const QString text = Text(name).trimmed().toLower();
        if (text.isEmpty()) return fallback;
        if (text == u"true" || text == u"1" || text == u"yes") return true;
        if (text == u"false" || text == u"0" || text == u"no") return false;
        Fail(QStringLiteral("属性 %1=\"%2\" 应为 true 或 false").arg(QStringView(name), text));
        return fallback;
    }

    // The fallback may be an invalid colour, which stands for no fill. A value that was written
    // but cannot be understood is a failure, so it does not turn into "no fill" silently.
    QColor Colour(const char16_t *name, const QColor &fallback) {
        const QString text = Text(name);
        if (text.isNull()) return fallback;
        const QColor c = QColor::fromString(text.trimmed());
        if (!c.isValid()) Fail(QStringLiteral("属性 %1=\"%2\" 不是颜色").arg(QStringView(name), text));
        return c;
    }

    // Moves to the end tag of the current element. Without it the parent's readNextStartElement
    // would meet this element's end tag, take it for its own and stop early, losing the siblings
    // that follow.
    void SkipToEnd() {
        if (ok_) xml_.skipCurrentElement();
    }

    void ReadReport(ReportTemplate *report) {
        CheckAttributes({u"title", u"version"});
        report->title = Text(u"title");
        bool sawPage = false;
        while (ok_ && xml_.readNextStartElement()) {
            if (xml_.name() == u"page") {
                if (sawPage) Fail(QStringLiteral("模板只能有一个 <page>"));
                sawPage = true;
                ReadPage(&report->page);
                SkipToEnd();
            } else if (xml_.name() == u"band") {
                ReportBand band;
                // The band gets the page settings because a text without its own font-size copies
                // the page's size while it is read.
                ReadBand(&band, report->page);
                if (ok_) report->bands.push_back(std::move(band));
            } else {
                Fail(QStringLiteral("未知的元素 <%1>").arg(xml_.name()));
            }
        }
        if (!ok_) return;
        if (!sawPage) Fail(QStringLiteral("模板缺少 <page>"));
        // A detail band belongs to the data band above it.
        bool afterData = false;
        for (const ReportBand &band : report->bands) {
            if (band.kind == ReportBand::Detail && !afterData) {
                // Set directly instead of through Fail, which would report the reader's present
                // line at the end of the report and not the line of the band.
                ok_ = false;
                error_ =
                    QStringLiteral("第%1行：明细带(detail)必须跟在数据带(data)之后").arg(band.sourceLine);
                return;
            }
            afterData = band.kind == ReportBand::Data || (afterData && band.kind == ReportBand::Detail);
        }
    }

    void ReadPage(PageSetup *page) {
        CheckAttributes({u"size", u"orientation", u"margin", u"font", u"font-size"});
        const QString orientation = Text(u"orientation", QStringLiteral("portrait"));
        if (orientation != u"portrait" && orientation != u"landscape")
            Fail(QStringLiteral("orientation 应为 portrait 或 landscape"));
        page->sizeName = Text(u"size", QStringLiteral("A4"));
        // An unknown name yields a size without positive width, and a roll yields height 0; the
        // next two checks depend on both.
        page->size = NamedPageSize(page->sizeName, orientation == u"landscape");
        if (page->size.width() <= 0) {
            Fail(QStringLiteral("未知的纸张 %1（可用 A4、A5、roll58、roll80）").arg(page->sizeName));
            return;
        }
        page->roll = page->size.height() == 0;
        // Rolls start with narrow 3 mm margins, other papers keep the defaults of PageSetup. A
        // margin attribute overrides either.
        if (page->roll) page->margins = QMarginsF(3, 3, 3, 3);
        const QString margin = Text(u"margin");
        if (!margin.isNull()) {
            const QStringList parts = margin.split(u',');
            double m[4];
            bool ok = parts.size() == 4 || parts.size() == 1;
            for (int i = 0; ok && i < 4; ++i) {
                // A single number fills all four sides, so "5" gives 5,5,5,5; two or three numbers
                // are refused. The order left, top, right, bottom is also that of QMarginsF.
                m[i] = parts[parts.size() == 1 ? 0 : i].trimmed().toDouble(&ok);
                ok = ok && m[i] >= 0 && m[i] < 100;
            }
            if (!ok)
                Fail(QStringLiteral("margin 应为“左,上,右,下”毫米数"));
            else
                page->margins = QMarginsF(m[0], m[1], m[2], m[3]);
        }
        // More than 5 mm must remain between the margins. On roll58 the limit is 53: margins of 26
        // + 26 pass, 27 + 27 fail.
        if (page->margins.left() + page->margins.right() >= page->size.width() - 5)
            Fail(QStringLiteral("左右边距超过了纸张宽度"));
        page->fontFamily = Text(u"font", page->fontFamily);
        page->fontSize = Number(u"font-size", page->fontSize, 3, 72);
    }

    void ReadBand(ReportBand *band, const PageSetup &page) {
        band->sourceLine = int(xml_.lineNumber());
        CheckAttributes({u"kind", u"height", u"dataset", u"columns", u"column-width", u"key", u"master-key"});
        static const std::pair<const char16_t *, ReportBand::Kind> kinds[] = {
            {u"title", ReportBand::Title},   {u"header", ReportBand::Header},
            {u"data", ReportBand::Data},     {u"detail", ReportBand::Detail},
            {u"footer", ReportBand::Footer}, {u"summary", ReportBand::Summary}};
        const QString kind = Text(u"kind");
        // The band's kind already has a default, so without this flag a misspelt kind would pass
        // as a data band.
        bool known = false;
        for (const auto &[name, k] : kinds)
            if (kind == QStringView(name)) {
                band->kind = k;
                known = true;
            }
        if (!known) Fail(QStringLiteral("未知的带类型 kind=\"%1\"").arg(kind));
        // The fallback -1 lies outside the allowed range and so marks a missing height; an
        // explicit 0 is accepted.
        band->height = Number(u"height", -1, 0, 1000);
        if (band->height < 0) Fail(QStringLiteral("<band> 缺少 height"));
        band->dataset = Text(u"dataset").trimmed();
        const bool bound = band->kind == ReportBand::Data || band->kind == ReportBand::Detail;
        if (bound && band->dataset.isEmpty()) Fail(QStringLiteral("数据带必须指定 dataset"));
        if (!bound && !band->dataset.isEmpty())
            Fail(QStringLiteral("只有 data 和 detail 带可以指定 dataset"));
        // Fractions are cut off, so 2.7 gives 2 columns; the lower limit of 1 keeps the count from
        // reaching zero.
        band->columns = int(Number(u"columns", 1, 1, 20));
        band->columnWidth = Number(u"column-width", 0, 0, 1000);
        band->key = Text(u"key").trimmed();
        band->masterKey = Text(u"master-key").trimmed();
        // Runs until the end tag of the band. Each object reader has to finish on its own end tag,
        // and an object that failed is not added.
        while (ok_ && xml_.readNextStartElement()) {
            ReportObject object;
            object.sourceLine = int(xml_.lineNumber());
            if (xml_.name() == u"text")
                ReadText(&object, page);
            else if (xml_.name() == u"line")
                ReadLine(&object);
            else if (xml_.name() == u"rect")
                ReadRect(&object);
            else if (xml_.name() == u"picture")
                ReadPicture(&object);
            else
                Fail(QStringLiteral("未知的对象 <%1>").arg(xml_.name()));
            if (ok_) band->objects.push_back(std::move(object));
        }
    }

    // x and y default to 0, but width and height must be given; -1 marks them as missing. The
    // clamp keeps the rectangle's size from being negative even after a failure.
    QRectF Box() {
        const double x = Number(u"x", 0), y = Number(u"y", 0);
        const double w = Number(u"width", -1), h = Number(u"height", -1);
        if (w < 0 || h < 0) Fail(QStringLiteral("<%1> 缺少 width 或 height").arg(xml_.name()));
        return QRectF(x, y, std::max(w, 0.0), std::max(h, 0.0));
    }

    int PenStyle() {
        const QString style = Text(u"style", QStringLiteral("solid"));
        if (style == u"solid") return Qt::SolidLine;
        if (style == u"dash") return Qt::DashLine;
        if (style == u"dot") return Qt::DotLine;
        Fail(QStringLiteral("style 应为 solid、dash 或 dot"));
        return Qt::SolidLine;
    }

    // Attributes come first and the content last, because readElementText leaves the start tag and
    // its attributes behind.
    void ReadText(ReportObject *o, const PageSetup &page) {
        CheckAttributes({u"x", u"y", u"width", u"height", u"align", u"valign", u"font", u"font-size", u"bold",
                         u"italic", u"wrap", u"grow", u"format", u"frame", u"frame-width", u"color",
                         u"fill"});
        o->kind = ReportObject::Text;
        o->rect = Box();
        o->fontFamily = Text(u"font");
        // The page's size is copied into the object, while a missing font family stays empty and
        // is left to be resolved later.
        o->fontSize = Number(u"font-size", page.fontSize, 3, 72);
        o->bold = Flag(u"bold", false);
        o->italic = Flag(u"italic", false);
        o->wrap = Flag(u"wrap", true);
        o->grow = Flag(u"grow", false);
        o->color = Colour(u"color", Qt::black);
        o->fill = Colour(u"fill", QColor());
        o->lineWidth = Number(u"frame-width", 0.2, 0, 5);
        const QString align = Text(u"align", QStringLiteral("left"));
        const QString valign = Text(u"valign", QStringLiteral("middle"));
        // One horizontal and one vertical flag are combined into a single number; PaintPage tests
        // the vertical bits separately to place wrapped text.
        int a = 0;
        if (align == u"left")
            a = Qt::AlignLeft;
        else if (align == u"center")
            a = Qt::AlignHCenter;
        else if (align == u"right")
            a = Qt::AlignRight;
        else if (align == u"justify")
            a = Qt::AlignJustify;
        else
            Fail(QStringLiteral("align 应为 left、center、right 或 justify"));
        if (valign == u"top")
            a |= Qt::AlignTop;
        else if (valign == u"middle")
            a |= Qt::AlignVCenter;
        else if (valign == u"bottom")
            a |= Qt::AlignBottom;
        else
            Fail(QStringLiteral("valign 应为 top、middle 或 bottom"));
        o->alignment = a;
        o->format = Text(u"format").trimmed();
        static const QStringList formats = {QStringLiteral("money"), QStringLiteral("number"),
                                            QStringLiteral("date"), QStringLiteral("datetime"),
                                            QStringLiteral("time")};
        // A pattern after "date:" is free text and is not checked here; the other names must match
        // exactly.
        if (!o->format.isEmpty() && !formats.contains(o->format) && !o->format.startsWith(u"date:"))
            Fail(QStringLiteral("未知的格式 format=\"%1\"").arg(o->format));
        const QString frame = Text(u"frame", QStringLiteral("none")).trimmed();
        if (frame == u"all")
            o->frame = FrameTop | FrameBottom | FrameLeft | FrameRight;
        else if (frame != u"none") {
            // Sides add up as bits: "top,bottom" gives 1 | 2 = 3, and "all" gives 15. The words
            // all and none count only on their own; inside a list they are refused.
            for (const QString &side : frame.split(u',')) {
                const QString s = side.trimmed();
                if (s == u"top")
                    o->frame |= FrameTop;
                else if (s == u"bottom")
                    o->frame |= FrameBottom;
                else if (s == u"left")
                    o->frame |= FrameLeft;
                else if (s == u"right")
                    o->frame |= FrameRight;
                else
                    Fail(QStringLiteral("frame 应为 none、all 或 top,bottom,left,right 的组合"));
            }
        }
        if (!ok_) return;
        // Reads up to the end tag, so no SkipToEnd is needed. A child element raises a stream
        // error, which is replaced by the template's own message. The content is not trimmed, so
        // spaces and line breaks stay part of the text.
        const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) {
            Fail(QStringLiteral("<text> 里只能写文字"));
            return;
        }
        QString partError;
        if (!ParseTextParts(content, &o->parts, &partError)) Fail(partError);
    }

    void ReadLine(ReportObject *o) {
        CheckAttributes({u"x1", u"y1", u"x2", u"y2", u"width", u"style", u"color"});
        o->kind = ReportObject::Line;
        o->line = QLineF(Number(u"x1", 0), Number(u"y1", 0), Number(u"x2", 0), Number(u"y2", 0));
        // The bounding box of the line, normalized so that its size is not negative whichever way
        // the line runs: (10,5) to (0,5) gives x 0, y 5, width 10, height 0.
        o->rect = QRectF(o->line.p1(), o->line.p2()).normalized();
        o->lineWidth = Number(u"width", 0.2, 0, 5);
        o->penStyle = PenStyle();
        o->color = Colour(u"color", Qt::black);
        SkipToEnd();
    }

    void ReadRect(ReportObject *o) {
        CheckAttributes({u"x", u"y", u"width", u"height", u"line-width", u"style", u"fill", u"color"});
        o->kind = ReportObject::Rect;
        o->rect = Box();
        o->lineWidth = Number(u"line-width", 0.2, 0, 5);
        o->penStyle = PenStyle();
        o->color = Colour(u"color", Qt::black);
        o->fill = Colour(u"fill", QColor());
        SkipToEnd();
    }

    void ReadPicture(ReportObject *o) {
        CheckAttributes({u"x", u"y", u"width", u"height", u"src"});
        o->kind = ReportObject::Picture;
        o->rect = Box();
        const QString source = Text(u"src").trimmed();
        if (source.isEmpty()) {
            Fail(QStringLiteral("<picture> 缺少 src"));
            return;
        }
        // Only files beside the template (or below it): a template names no other place.
        const QString path = QDir(folder_).absoluteFilePath(source);
        // Two dots are refused anywhere in the name, so "logo..png" is turned down as well.
        if (QFileInfo(source).isAbsolute() || source.contains(QStringLiteral(".."))) {
            Fail(QStringLiteral("图片 %1 必须放在模板所在的文件夹").arg(source));
            return;
        }
        // The image is loaded while parsing, so a picture that cannot be read fails the whole
        // template and not a later print.
        if (!o->picture.load(path)) Fail(QStringLiteral("图片 %1 无法读取").arg(source));
        SkipToEnd();
    }

    QXmlStreamReader xml_;
    QString folder_;
    bool ok_ = true;
    QString error_;
};

} // namespace

// Names match regardless of case. Rolls return before the orientation is applied: transposing 58 x
// 0 would make the width 0, which ReadPage treats as an unknown paper.
QSizeF NamedPageSize(const QString &name, bool landscape) {
    QSizeF size;
    if (name.compare(u"A4", Qt::CaseInsensitive) == 0)
        size = QSizeF(210, 297);
    else if (name.compare(u"A5", Qt::CaseInsensitive) == 0)
        size = QSizeF(148, 210);
    else if (name.compare(u"roll58", Qt::CaseInsensitive) == 0)
        return QSizeF(58, 0);
    else if (name.compare(u"roll80", Qt::CaseInsensitive) == 0)
        return QSizeF(80, 0);
    else
        return {};
    return landscape ? size.transposed() : size;
}

// Scans once from left to right, gathering plain characters until a reference interrupts them.
// "No. [[x] [m.qty]" gives the literal "No. [x] " and the field qty of m; a "]" outside a
// reference is an ordinary character. On failure, parts may already hold the pieces found so far.
bool ParseTextParts(const QString &text, std::vector<TextPart> *parts, QString *error) {
    parts->clear();
    QString literal;
    // Called before each reference and once at the end, which keeps the pieces in order. Empty
    // literals are left out, so "[a][b]" gives exactly two parts.
    auto flush = [&] {
        if (!literal.isEmpty()) parts->push_back({TextPart::Literal, literal, {}, {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'[') {
            literal += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        const qsizetype end = text.indexOf(u']', i + 1);
        if (end < 0) {
            *error = QStringLiteral("“%1”里的 [ 没有配对的 ]").arg(text.trimmed());
            return false;
        }
        const QString inside = text.mid(i + 1, end - i - 1).trimmed();
        // The loop's own increment then steps past the closing bracket.
        i = end;
        if (inside.isEmpty()) {
            *error = QStringLiteral("“%1”里有空的 []").arg(text.trimmed());
            return false;
        }
        flush();
        TextPart part;
        if (inside == u"页码")
            part.kind = TextPart::PageNumber;
        else if (inside == u"总页数")
            part.kind = TextPart::PageCount;
        else if (inside == u"行号")
            part.kind = TextPart::RowNumber;
        else if (const qsizetype dot = inside.indexOf(u'.'); dot > 0) {
            part.kind = TextPart::Field;
            part.alias = inside.left(dot).trimmed();
            QString field = inside.mid(dot + 1).trimmed();
            // One pair of quotes is removed. The size test keeps a lone quote from counting as
            // both the opening and the closing one.
            if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
                field = field.mid(1, field.size() - 2);
            part.field = field;
            if (part.field.isEmpty()) {
                *error = QStringLiteral("[%1] 缺少字段名").arg(inside);
                return false;
            }
        } else {
            part.kind = TextPart::Variable;
            part.text = inside;
        }
        parts->push_back(part);
    }
    flush();
    return true;
}

bool ParseTemplate(const QByteArray &xml, const QString &folder, ReportTemplate *report, QString *error) {
    // Parsed into a local first, so on failure the caller's report stays as it was.
    ReportTemplate parsed;
    TemplateReader reader(xml, folder);
    if (!reader.Read(&parsed, error)) return false;
    *report = std::move(parsed);
    return true;
}

bool LoadTemplate(const QString &path, ReportTemplate *report, QString *error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("找不到报表模板：%1").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    // Pictures are looked up from the template's own folder, made absolute so that the current
    // directory plays no part once it is resolved.
    if (!ParseTemplate(bytes, QFileInfo(path).absolutePath(), report, &why)) {
        *error = QStringLiteral("报表模板 %1 有错误：%2").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    // Set after parsing, because ParseTemplate replaces the whole structure and would wipe an
    // earlier value.
    report->path = path;
    return true;
}
