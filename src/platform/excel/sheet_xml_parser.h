#pragma once
// A streaming parser for the two large parts of an .xlsx: a worksheet and the shared strings.
// It knows only the elements that carry cells and texts (sheetData, row, c, v, is, si, t, rPh)
// and checks that every element is closed in order, so a cut or garbled part is an error, never
// a silent half read. Several times faster than QXmlStreamReader on a 100,000-row sheet, which
// matters for imports.
// A DOCTYPE is refused: a sheet has none, and entity declarations are a known bomb.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

struct SheetXmlCell {
    QByteArray ref;  // r: "B7", or empty
    QByteArray type; // t: "s", "inlineStr", "str", "b", "e", "d", "n" or empty
    int style = 0;   // s
    bool hasValue = false;
    QByteArray value;      // text of <v>, entities decoded (UTF-8)
    QByteArray inlineText; // text of the runs of <is>, without the phonetic guide (UTF-8)
};

class SheetXmlParser {
  public:
    enum class Failure { None, Malformed, TokenTooLarge, Source };

    // Reads from the device until its end; one text or tag may not exceed maxToken bytes.
    SheetXmlParser(QIODevice &device, qsizetype maxToken);

    // Each returns false to stop the parse.
    std::function<bool(const QByteArray &rowRef)> onRowStart;
    std::function<bool(const SheetXmlCell &cell)> onCell;
    std::function<bool()> onRowEnd;
    // Each <si> of the shared strings: its runs without the phonetic guide (UTF-8).
    std::function<bool(const QByteArray &text)> onSharedString;

    // True at the end of a well-formed sheet, or when a handler stopped it.
    bool parse();
    Failure failure() const { return failure_; }
    QString failureText() const { return failureText_; }

  private:
    bool fail(Failure failure, const char *text);
    bool more(); // reads the next chunk; false at the end of the source
    qsizetype find(qsizetype from, QByteArrayView needle);
    qsizetype findChar(qsizetype from, char c);
    bool markup(bool *stop);
    bool text(qsizetype end);
    bool startElement(QByteArrayView name, QByteArrayView attributes, bool selfClosing, bool *stop);
    bool endElement(QByteArrayView name, bool *stop);

    QIODevice &device_;
    qsizetype maxToken_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool sourceEnd_ = false;
    Failure failure_ = Failure::None;
    QString failureText_;

    std::vector<std::string> open_; // names of the elements open, for the closing check
    bool inSheetData_ = false;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inInline_ = false;
    bool inString_ = false;
    int phonetic_ = 0;
    enum class Collect { None, Value, Inline } collect_ = Collect::None;
    SheetXmlCell cell_;
    QByteArray rowRef_;
    QByteArray style_;
};
