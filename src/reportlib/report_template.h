#pragma once
// Our report template: an XML file (UTF-8) under the .fr3 names the program uses. A template
// only describes what to draw where; it never runs code.
//
//   <report title="零售小票">
//     <page size="A4|A5|roll58|roll80" orientation="portrait|landscape" margin="l,t,r,b"
//           font="WenQuanYi Micro Hei" font-size="9"/>
//     <band kind="title|header|data|detail|footer|summary" height="mm"
//           dataset="alias" columns="n" column-width="mm" key="field" master-key="field">
//       <text x= y= width= height= align="left|center|right" valign="top|middle|bottom"
//             font-size= bold= italic= wrap= grow= format="money|number|date|datetime|time|date:yyyy年M月d日"
//             frame="none|all|top,bottom,left,right" frame-width= color=
//             fill=>...[变量名]...[别名."字段"]...</text>
//       <line x1= y1= x2= y2= width= style="solid|dash|dot" color=/>
//       <rect x= y= width= height= line-width= fill= color=/>
//       <picture x= y= width= height= src="file relative to the template"/>
//     </band>
//   </report>
//
// Positions are millimetres from the band's top-left corner (inside the page margins). Roll
// pages have no fixed height: the page is as long as what is printed on it. title prints once
// at the top, header at the top of every page, footer at the bottom of every page (at the end
// of a roll), summary once after the data. A data band prints once per row of its data set; a
// detail band prints, under each row of the data band before it, the rows of its own set whose
// key field equals the master row's key field. A text that grows wraps onto as many lines as
// it needs and pushes the objects below it down. [页码], [总页数] and [行号] (the row's number
// in its band) are built in; "[[" is a literal "[".

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// One piece of a text: a literal, or a reference to a variable, a field or a built-in value.
struct TextPart {
    enum Kind { Literal, Variable, Field, PageNumber, PageCount, RowNumber };
    Kind kind = Literal;
    QString text;  // the literal, or the variable's name
    QString alias; // a field's data set
    QString field; // a field's name
};

enum FrameSide { FrameTop = 1, FrameBottom = 2, FrameLeft = 4, FrameRight = 8 };

struct ReportObject {
    enum Kind { Text, Line, Rect, Picture };
    Kind kind = Text;
    int sourceLine = 0;
    QRectF rect; // mm, band-relative
    QLineF line; // mm, band-relative (lines)
    // Text.
    std::vector<TextPart> parts;
    QString fontFamily;  // empty: the page's
    double fontSize = 0; // points; 0: the page's
    bool bold = false;
    bool italic = false;
    int alignment = 0; // Qt::Alignment flags
    bool wrap = true;
    bool grow = false;
    QString format;
    int frame = 0; // FrameSide flags
    // Lines, rectangles and frames.
    double lineWidth = 0.2;
    int penStyle = 1; // Qt::PenStyle
    QColor color = Qt::black;
    QColor fill; // invalid: none
    // Pictures, loaded with the template.
    QImage picture;
};

struct ReportBand {
    enum Kind { Title, Header, Data, Detail, Footer, Summary };
    Kind kind = Data;
    int sourceLine = 0;
    double height = 0; // mm
    QString dataset;
    int columns = 1;
    double columnWidth = 0; // mm; 0 shares the width out evenly
    QString key, masterKey; // detail bands: used when the data set names no keys
    std::vector<ReportObject> objects;
};

struct PageSetup {
    QString sizeName = QStringLiteral("A4");
    QSizeF size{210, 297}; // mm; height 0 on a roll
    bool roll = false;
    QMarginsF margins{10, 10, 10, 10}; // mm
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    double fontSize = 9;
};

struct ReportTemplate {
    QString path;
    QString title;
    PageSetup page;
    std::vector<ReportBand> bands;
};

// Reads a template; false with *error ("第3行：…") when the file is missing or not one of ours.
bool LoadTemplate(const QString &path, ReportTemplate *report, QString *error);
// The same from text; pictures are looked up relative to folder.
bool ParseTemplate(const QByteArray &xml, const QString &folder, ReportTemplate *report, QString *error);
// Splits a text into literals and references; false for an unclosed "[".
bool ParseTextParts(const QString &text, std::vector<TextPart> *parts, QString *error);
// The size of a named page in mm (height 0 for a roll); an empty size for an unknown name.
QSizeF NamedPageSize(const QString &name, bool landscape);
