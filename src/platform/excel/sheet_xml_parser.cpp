/*
 * Turns the bytes of a device into row, cell and shared string callbacks without building a tree.
 * parse() walks buffer_ from pos_, handing runs of text to text() and anything that starts with
 * "<" to markup(), which passes tags on to startElement() and endElement(). Those two keep the
 * state flags and set collect_, which decides where text() and CDATA put their bytes. more() is
 * the one place that reads the device, and it may move the buffer, so positions are kept as
 * indexes and views are made only after the last read for a token.
 */
#include "platform/excel/sheet_xml_parser.h"

#include <QIODevice>
#include <charconv>
#include <cstring>

namespace {

constexpr qsizetype kChunk = 256 * 1024;
constexpr size_t kMaxDepth = 256;

// Drops a namespace prefix, so "x:row" and "row" are handled alike. The memchr test comes first
// because names mostly have no prefix.
QByteArrayView LocalName(QByteArrayView name) {
    if (!std::memchr(name.data(), ':', size_t(name.size()))) return name;
    return name.sliced(name.lastIndexOf(':') + 1);
}

// A name against a literal, compared inline: this runs for every element of the sheet.
template <size_t N> bool Is(QByteArrayView name, const char (&literal)[N]) {
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), literal, N - 1) == 0;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Encodes one code point as one to four UTF-8 bytes. For example 0x5E74 takes the third branch and
// gives E5 B9 B4. The caller has already refused zero, surrogates and values above 0x10FFFF.
void AppendUtf8(QByteArray &out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// Appends character data with its entities and character references resolved and its line
// ends made "\n", as an XML parser delivers it. False for an entity XML does not define.
bool AppendText(QByteArray &out, QByteArrayView raw) {
    const char *s = raw.data();
    const char *end = s + raw.size();
    while (s < end) {
        const char *amp = static_cast<const char *>(std::memchr(s, '&', size_t(end - s)));
        const char *stop = amp ? amp : end;
        // Carriage returns are looked for only up to the next "&", so a "\r" written as "&#13;" is
        // not folded: it reaches AppendUtf8 and stays as it is.
        const char *cr = static_cast<const char *>(std::memchr(s, '\r', size_t(stop - s)));
        if (cr) {
            out.append(s, cr - s);
            out.append('\n');
            // "\r\n" is skipped as a pair and gives one "\n"; a lone "\r" gives one as well.
            s = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
            continue;
        }
        out.append(s, stop - s);
        if (!amp) break;
        // The search for ";" covers 12 bytes from the "&". The longest plain reference,
        // "&#x10FFFF;", takes 10, and a stray "&" does not cause a scan of the whole text.
        const char *semi =
            static_cast<const char *>(std::memchr(amp, ';', size_t(std::min<qsizetype>(end - amp, 12))));
        if (!semi) return false;
        const QByteArrayView entity(amp + 1, semi - amp - 1);
        if (entity == "lt")
            out.append('<');
        else if (entity == "gt")
            out.append('>');
        else if (entity == "amp")
            out.append('&');
        else if (entity == "quot")
            out.append('"');
        else if (entity == "apos")
            out.append('\'');
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const char *digits = entity.data() + (hex ? 2 : 1);
            unsigned long code = 0;
            const auto [ptr, ec] = std::from_chars(digits, semi, code, hex ? 16 : 10);
            // The number must fill the reference up to the ";", so "&#65;" gives "A" while "&#6x;"
            // and "&#;" are refused. Zero, surrogates and values past 0x10FFFF are not XML
            // characters.
            if (ec != std::errc() || ptr != semi || code == 0 || code > 0x10FFFF ||
                (code >= 0xD800 && code <= 0xDFFF))
                return false;
            AppendUtf8(out, char32_t(code));
        } else {
            return false;
        }
        s = semi + 1;
    }
    return true;
}

} // namespace

// Keeps a reference to the device, which must be open for reading and outlive the parser.
SheetXmlParser::SheetXmlParser(QIODevice &device, qsizetype maxToken)
    : device_(device), maxToken_(maxToken) {}

// Keeps the first failure and ignores later ones. When find() gives up on a token that is too
// large, its caller then reports "cut inside ..." through here, and the real reason has to survive
// that. The result is false so that callers can return the call itself.
bool SheetXmlParser::fail(Failure failure, const char *text) {
    if (failure_ == Failure::None) {
        failure_ = failure;
        failureText_ = QString::fromLatin1(text);
    }
    return false;
}

// Grows the buffer by a chunk, reads into the new room and shrinks it to what arrived. The resize
// may reallocate, so pointers and views into buffer_ taken before a call are void after it.
bool SheetXmlParser::more() {
    if (sourceEnd_) return false;
    const qsizetype old = buffer_.size();
    buffer_.resize(old + kChunk);
    const qint64 n = device_.read(buffer_.data() + old, kChunk);
    buffer_.resize(old + std::max<qint64>(n, 0));
    if (n <= 0) sourceEnd_ = true; // the device's own flags tell an end from a failure
    return n > 0;
}

// Index of the needle at or after from, reading on as needed; -1 when the source ends first
// (or a token grows past its limit: failure() says so).
qsizetype SheetXmlParser::find(qsizetype from, QByteArrayView needle) {
    for (;;) {
        const qsizetype at = buffer_.indexOf(needle, from);
        if (at >= 0) return at;
        // The length is measured from pos_, the start of the token being read, not from the place
        // where the search began.
        if (buffer_.size() - pos_ > maxToken_) {
            fail(Failure::TokenTooLarge, "a text or tag larger than its limit");
            return -1;
        }
        // Steps back by one byte less than the needle, so a match split between two chunks is
        // still found. With "-->" and a buffer of 100 bytes ending in "--", the search resumes at
        // 98. The max keeps it from going back before the caller's start.
        from = std::max(from, buffer_.size() - needle.size() + 1);
        if (!more()) return -1;
    }
}

// The same search for one byte. Nothing can be split here, so it resumes exactly at the old end.
// from must not lie past the end of the buffer, or the length given to memchr would wrap.
qsizetype SheetXmlParser::findChar(qsizetype from, char c) {
    for (;;) {
        const void *at = std::memchr(buffer_.constData() + from, c, size_t(buffer_.size() - from));
        if (at) return static_cast<const char *>(at) - buffer_.constData();
        if (buffer_.size() - pos_ > maxToken_) {
            fail(Failure::TokenTooLarge, "a text or tag larger than its limit");
            return -1;
        }
        from = buffer_.size();
        if (!more()) return -1;
    }
}

// Appends the bytes from pos_ to end to the field that collect_ selects. It appends rather than
// assigns, because a value may come in pieces, with a comment or CDATA in between or as several
// runs of rich text.
bool SheetXmlParser::text(qsizetype end) {
    const QByteArrayView raw(buffer_.constData() + pos_, end - pos_);
    QByteArray *target = collect_ == Collect::Value    ? &cell_.value
                         : collect_ == Collect::Inline ? &cell_.inlineText
                                                       : nullptr;
    if (!target) return true; // layout blanks between elements
    if (!AppendText(*target, raw)) return fail(Failure::Malformed, "an unknown entity");
    return true;
}

// Handles one piece of markup, with pos_ on its "<", and moves pos_ behind it. False means a
// failure; a handler that wants to end the parse sets *stop and the result stays true.
bool SheetXmlParser::markup(bool *stop) {
    // Nine bytes are the length of "<![CDATA[", the longest opening compared below. Fewer are fine
    // near the end of the source, where "</c>" may be all that is left.
    while (buffer_.size() < pos_ + 9 && more()) {
    }
    if (buffer_.size() < pos_ + 2) return fail(Failure::Malformed, "cut inside a tag");
    const char next = buffer_[pos_ + 1];
    if (next == '?') {
        const qsizetype end = find(pos_ + 2, "?>");
        if (end < 0) return fail(Failure::Malformed, "cut inside a processing instruction");
        pos_ = end + 2;
        return true;
    }
    if (next == '!') {
        const QByteArrayView head(buffer_.constData() + pos_, std::min<qsizetype>(9, buffer_.size() - pos_));
        if (head.startsWith("<!--")) {
            const qsizetype end = find(pos_ + 4, "-->");
            if (end < 0) return fail(Failure::Malformed, "cut inside a comment");
            pos_ = end + 3;
            return true;
        }
        if (head.startsWith("<![CDATA[")) {
            // CDATA goes to the same targets as text() but is copied raw: "&amp;" inside it means
            // those five characters, so AppendText must not see it.
            const qsizetype end = find(pos_ + 9, "]]>");
            if (end < 0) return fail(Failure::Malformed, "cut inside CDATA");
            if (collect_ == Collect::Value)
                cell_.value.append(buffer_.constData() + pos_ + 9, end - pos_ - 9);
            else if (collect_ == Collect::Inline)
                cell_.inlineText.append(buffer_.constData() + pos_ + 9, end - pos_ - 9);
            pos_ = end + 3;
            return true;
        }
        return fail(Failure::Malformed, "a DOCTYPE or declaration, which a sheet does not have");
    }
    if (next == '/') {
        const qsizetype end = findChar(pos_ + 2, '>');
        if (end < 0) return fail(Failure::Malformed, "cut inside a closing tag");
        QByteArrayView name(buffer_.constData() + pos_ + 2, end - pos_ - 2);
        // XML allows blanks before the ">" of a closing tag, as in "</row >", but endElement()
        // compares the name exactly.
        while (!name.isEmpty() && IsSpace(name.back()))
            name.chop(1);
        const qsizetype after = end + 1;
        if (!endElement(name, stop)) return false;
        pos_ = after;
        return true;
    }
    // A start tag ends at the first ">" outside a quoted attribute value.
    qsizetype j = pos_ + 1;
    for (;;) {
        // Taken anew on each round, because more() may have moved the buffer. Only the index j
        // lives on.
        const char *begin = buffer_.constData();
        const char *p = begin + j;
        const char *end = begin + buffer_.size();
        bool found = false;
        while (p < end) {
            const char c = *p;
            if (c == '>') {
                found = true;
                break;
            }
            if (c == '"' || c == '\'') {
                const void *close = std::memchr(p + 1, c, size_t(end - p - 1));
                // p stays on the opening quote, so after the next chunk the scan starts at that
                // quote again and still knows it is inside a value.
                if (!close) break; // the value goes on in the next chunk
                p = static_cast<const char *>(close);
            }
            ++p;
        }
        j = p - begin;
        if (found) break;
        if (buffer_.size() - pos_ > maxToken_)
            return fail(Failure::TokenTooLarge, "a tag larger than its limit");
        if (!more()) return fail(Failure::Malformed, "cut inside a tag");
    }
    // For <c r="B7" s="2"/> the tag is everything between the angle brackets. The slash is chopped
    // off, the name is "c", and the rest goes on as attributes with its leading blank.
    QByteArrayView tag(buffer_.constData() + pos_ + 1, j - pos_ - 1);
    const bool selfClosing = tag.endsWith('/');
    if (selfClosing) tag.chop(1);
    qsizetype nameEnd = 0;
    while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]))
        ++nameEnd;
    if (nameEnd == 0) return fail(Failure::Malformed, "a tag without a name");
    const qsizetype after = j + 1;
    if (!startElement(tag.first(nameEnd), tag.sliced(nameEnd), selfClosing, stop)) return false;
    pos_ = after;
    return true;
}

bool SheetXmlParser::startElement(QByteArrayView name, QByteArrayView attributes, bool selfClosing,
                                  bool *stop) {
    if (!selfClosing) {
        // Self-closing elements are not pushed, as no closing tag will come to pop them. The name
        // is copied, since the buffer it points into moves on long before the element closes.
        if (open_.size() >= kMaxDepth) return fail(Failure::Malformed, "elements nested too deep");
        open_.emplace_back(name.data(), size_t(name.size()));
    }
    const QByteArrayView local = LocalName(name);
    // The flags tie a row to sheetData and a cell to a row, so elements of the same name elsewhere
    // in the part are passed over.
    const bool row = inSheetData_ && !inRow_ && Is(local, "row");
    const bool cell = inRow_ && !inCell_ && Is(local, "c");
    if (row || cell) {
        // Reused from cell to cell: resize(0) keeps the capacity.
        QByteArray &ref = row ? rowRef_ : cell_.ref;
        // A row shares these targets with the cells. What its own s or t attribute leaves behind
        // does no harm, because the next cell clears both before reading its attributes.
        QByteArray &type = cell_.type;
        QByteArray &style = style_;
        ref.resize(0);
        if (cell) {
            type.resize(0);
            cell_.value.resize(0);
            cell_.inlineText.resize(0);
            cell_.hasValue = false;
        }
        style.resize(0);
        // Attributes: name="value" or name='value'; only r, t and s matter here.
        qsizetype i = 0;
        while (i < attributes.size()) {
            while (i < attributes.size() && IsSpace(attributes[i]))
                ++i;
            const qsizetype nameStart = i;
            while (i < attributes.size() && attributes[i] != '=' && !IsSpace(attributes[i]))
                ++i;
            const QByteArrayView attribute = attributes.sliced(nameStart, i - nameStart);
            while (i < attributes.size() && IsSpace(attributes[i]))
                ++i;
            if (i >= attributes.size() || attributes[i] != '=') {
                // An empty name at the end means only blanks were left after the last attribute.
                if (attribute.isEmpty()) break;
                return fail(Failure::Malformed, "an attribute without a value");
            }
            ++i;
            while (i < attributes.size() && IsSpace(attributes[i]))
                ++i;
            if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\''))
                return fail(Failure::Malformed, "an attribute value without quotes");
            const char quote = attributes[i++];
            const qsizetype valueStart = i;
            while (i < attributes.size() && attributes[i] != quote)
                ++i;
            if (i >= attributes.size()) return fail(Failure::Malformed, "an unclosed attribute value");
            const QByteArrayView value = attributes.sliced(valueStart, i - valueStart);
            ++i;
            QByteArray *target = Is(attribute, "r")   ? &ref
                                 : Is(attribute, "t") ? &type
                                 : Is(attribute, "s") ? &style
                                                      : nullptr;
            if (target && !AppendText(*target, value)) return fail(Failure::Malformed, "an unknown entity");
        }
        if (row) {
            inRow_ = true;
            if (onRowStart && !onRowStart(rowRef_)) *stop = true;
            // A self-closing row gets its end call here, because endElement() will not run for it.
            // onRowStart and onRowEnd thus stay paired unless a handler stops the parse.
            if (selfClosing && !*stop) {
                inRow_ = false;
                if (onRowEnd && !onRowEnd()) *stop = true;
            }
            return true;
        }
        // from_chars leaves the number alone when it cannot read one, so a cell with a missing or
        // unreadable s gets style 0.
        int styleIndex = 0;
        std::from_chars(style.constData(), style.constData() + style.size(), styleIndex);
        cell_.style = styleIndex;
        inCell_ = !selfClosing;
        if (selfClosing && onCell && !onCell(cell_)) *stop = true;
        return true;
    }
    if (Is(local, "sheetData")) {
        inSheetData_ = !selfClosing;
    } else if (!inSheetData_ && Is(local, "si")) {
        // A shared string is gathered in the inlineText of cell_, the field that inline cells use
        // too.
        cell_.inlineText.resize(0);
        phonetic_ = 0;
        inString_ = !selfClosing;
        if (selfClosing && onSharedString && !onSharedString(cell_.inlineText)) *stop = true;
    } else if (inString_) {
        if (Is(local, "rPh")) {
            // Counts open phonetic guides, so a "t" inside one is not collected. The closing check
            // guarantees that the count comes back to zero.
            if (!selfClosing) ++phonetic_;
        } else if (Is(local, "t") && phonetic_ == 0 && !selfClosing) {
            collect_ = Collect::Inline;
        }
    } else if (inCell_) {
        if (Is(local, "v") && !inInline_) {
            // Set for an empty <v/> too. Text of other children, such as a formula, finds collect_
            // at None and is dropped.
            cell_.hasValue = true;
            if (!selfClosing) collect_ = Collect::Value;
        } else if (Is(local, "is")) {
            inInline_ = !selfClosing;
        } else if (inInline_ && Is(local, "rPh")) {
            if (!selfClosing) ++phonetic_;
        } else if (inInline_ && Is(local, "t") && phonetic_ == 0 && !selfClosing) {
            collect_ = Collect::Inline;
        }
    }
    return true;
}

bool SheetXmlParser::endElement(QByteArrayView name, bool *stop) {
    // The whole name is compared, prefix included: "x:row" has to be closed by "x:row". name
    // points into buffer_ and not into open_, so it is still valid after the pop.
    if (open_.empty() || QByteArrayView(open_.back().data(), qsizetype(open_.back().size())) != name)
        return fail(Failure::Malformed, "a closing tag that does not match");
    open_.pop_back();
    const QByteArrayView local = LocalName(name);
    if (Is(local, "v") || Is(local, "t")) {
        collect_ = Collect::None;
    } else if (Is(local, "rPh")) {
        if (phonetic_ > 0) --phonetic_;
    } else if (Is(local, "is")) {
        inInline_ = false;
    } else if (Is(local, "si") && inString_) {
        inString_ = false;
        collect_ = Collect::None;
        if (onSharedString && !onSharedString(cell_.inlineText)) *stop = true;
    } else if (Is(local, "c") && inCell_) {
        inCell_ = false;
        collect_ = Collect::None;
        // The cell is handed over only here, once its value and inline text are complete. The
        // handler gets the parser's own object, which the next cell overwrites.
        if (onCell && !onCell(cell_)) *stop = true;
    } else if (Is(local, "row") && inRow_) {
        inRow_ = false;
        if (onRowEnd && !onRowEnd()) *stop = true;
    } else if (Is(local, "sheetData")) {
        inSheetData_ = false;
    }
    return true;
}

// Meant to run once per parser: the position, flags and failure are not reset.
bool SheetXmlParser::parse() {
    while (buffer_.size() < 3 && more()) {
    }
    if (buffer_.startsWith("\xEF\xBB\xBF"))
        pos_ = 3;
    else if (buffer_.startsWith("\xFE\xFF") || buffer_.startsWith("\xFF\xFE"))
        return fail(Failure::Malformed, "a sheet not in UTF-8");
    bool sawElement = false;
    for (;;) {
        if (failure_ != Failure::None) return false;
        // Drop what was read; the rest of the buffer moves to the front now and then.
        if (pos_ > kChunk && pos_ * 2 > buffer_.size()) {
            buffer_.remove(0, pos_);
            pos_ = 0;
        }
        if (pos_ >= buffer_.size() && !more()) break;
        if (buffer_[pos_] == '<') {
            bool stop = false;
            if (!markup(&stop)) return false;
            // A stop by a handler counts as success, with the elements still open and the rest of
            // the source unread.
            if (stop) return true;
            sawElement = sawElement || !open_.empty();
            continue;
        }
        qsizetype end = findChar(pos_, '<');
        // -1 from findChar() means either a text over the limit, which fails here, or the end of
        // the source, where the remaining bytes are the last text.
        if (failure_ != Failure::None) return false;
        if (end < 0) end = buffer_.size();
        if (!text(end)) return false;
        pos_ = end;
    }
    if (!open_.empty() || !sawElement)
        return fail(Failure::Malformed, "the sheet ends before its last element");
    return true;
}
