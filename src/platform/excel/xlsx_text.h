#pragma once
// Text as a cell of an .xlsx holds it. XML cannot carry every character (the controls other
// than tab and line feed, U+FFFE, U+FFFF, a lone surrogate), and a carriage return does not
// survive an XML parser; Excel writes each of them as "_xHHHH_", its code in hex, and an
// underscore that would start such letters as "_x005F_". Both our writers put text through
// EscapeXlsxText, our reader through UnescapeXlsxText, so any text comes back as it was written.

#include <QByteArrayView>
#include <QString>

QString EscapeXlsxText(const QString &text);
QString UnescapeXlsxText(const QString &text);
// A cell's text as the XML holds it (UTF-8), codes turned back. A leading U+FEFF is part of the
// text, not a byte-order mark to drop.
QString CellTextFromXml(QByteArrayView utf8);
