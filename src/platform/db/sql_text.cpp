/*
 * Reads SQL text without parsing it. One scanner walks the characters, steps over quoted spans, $$
 * bodies and comments, and hands each remaining position to a callback; a second callback may
 * receive the spans of the literals. Placeholder numbering, statement splitting, comment removal
 * and end trimming are small callbacks on that walk that remember how far the text has been copied
 * or kept. The name checks and the log masking work on the raw text instead, without the scanner.
 */
#include "platform/db/sql_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Calls visit(pos) for every character that is SQL syntax (outside literals, quoted names and
// comments); visit returns false to stop. Returns the position where scanning stopped.
struct NoLiteral {
    void operator()(qsizetype, qsizetype) const {}
};

// literal(start, end) is told the span of every quoted literal or name.
template <typename Visit, typename Literal = NoLiteral>
qsizetype ScanSyntax(QStringView sql, Visit visit, Literal literal = {}) {
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const QChar quote = c;
            const qsizetype start = i;
            ++i;
            while (i < n) {
                if (sql[i] == quote) {
                    // A doubled quote is a quote inside the value: in 'it''s' the scan steps over
                    // both and goes on to the last one. A backslash has no meaning here.
                    if (i + 1 < n && sql[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;  // past the closing quote
            // For a literal that is never closed, i is n + 1 by now, so the end is held to n and
            // callers can slice with it.
            literal(start, qMin(i, n));
            continue;
        }
        if (c == u'$' && i + 1 < n && sql[i + 1] == u'$') {
            // PostgreSQL's dollar quoting (a function body): one literal up to the next "$$".
            const qsizetype start = i;
            const qsizetype end = sql.indexOf(u"$$", i + 2);
            // Without a closing "$$" the rest of the text counts as the literal.
            i = end < 0 ? n : end + 2;
            literal(start, i);
            continue;
        }
        // The scan stops at the newline, not after it, so the line break is still visited as
        // syntax and keeps the words on either side apart.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(sql[i] == u'*' && sql[i + 1] == u'/')) ++i;
            // An unclosed comment leaves i past n; the outer loop then ends, and n is returned.
            i += 2;
            continue;
        }
        if (!visit(i)) return i;
        ++i;
    }
    return n;
}

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

QString SqlWithoutComments(QStringView sql) {
    QString out;
    qsizetype copied = 0;  // text kept up to here
    qsizetype next = 0;    // the end of the last syntax character or literal seen
    // Text from begin to end is kept; a gap before it was a comment, which becomes a blank.
    auto keep = [&](qsizetype begin, qsizetype end) {
        if (begin > next) {
            out += sql.mid(copied, next - copied);
            out += u' ';
            copied = begin;
        }
        next = end;
    };
    ScanSyntax(
        sql,
        [&](qsizetype i) {
            keep(i, i + 1);
            return true;
        },
        keep);
    // Copies up to next, not to the end of the text, so a trailing comment is dropped without
    // leaving a blank.
    out += sql.mid(copied, next - copied);
    return out;
}

QString NumberPlaceholders(const QString &sql, int *count) {
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    qsizetype copied = 0;
    ScanSyntax(sql, [&](qsizetype i) {
        if (sql[i] == u'?') {
            // Text is copied in runs between placeholders: "a=? and b='?'" becomes "a=$1 and
            // b='?'", since the second mark lies in a literal and is not visited.
            out += QStringView(sql).mid(copied, i - copied);
            out += u'$' + QString::number(++number);
            copied = i + 1;
        }
        return true;
    });
    out += QStringView(sql).mid(copied);
    if (count) *count = number;
    return out;
}

int CountPlaceholders(const QString &sql) {
    int count = 0;
    NumberPlaceholders(sql, &count);
    return count;
}

QStringList SplitSqlStatements(const QString &script) {
    QStringList statements;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        // Comments inside a statement stay in it; a piece made up of nothing else is dropped.
        const QString statement = script.mid(start, end - start).trimmed();
        if (!OnlyBlanksAndComments(statement)) statements << statement;
    };
    // An SQLite trigger's body holds statements of its own: its ";" ends it only after END.
    static const QRegularExpression triggerBody(uR"(^CREATE\s+(TEMP\s+|TEMPORARY\s+)?TRIGGER\b.*\bBEGIN\b)"_s,
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyEnd(uR"(\bEND\s*$)"_s, QRegularExpression::CaseInsensitiveOption);
    auto insideTriggerBody = [&](qsizetype end) {
        // Comments go first and the text is trimmed, because the patterns are anchored: CREATE
        // must be the first word and END the last. In "CREATE TRIGGER t ... BEGIN DELETE FROM x;
        // END;" the text before the first ';' ends in x, so it does not split; before the second
        // it ends in END, so it does.
        const QString text = SqlWithoutComments(QStringView(script).mid(start, end - start)).trimmed();
        return triggerBody.match(text).hasMatch() && !bodyEnd.match(text).hasMatch();
    };
    ScanSyntax(script, [&](qsizetype i) {
        if (script[i] == u';' && !insideTriggerBody(i)) {
            take(i);
            start = i + 1;
        }
        return true;
    });
    // The last statement may lack its ';'.
    take(script.size());
    return statements;
}

bool OnlyBlanksAndComments(QStringView text) {
    bool blank = true;
    ScanSyntax(text, [&](qsizetype i) {
        if (!text[i].isSpace() && text[i] != u';') {
            // One character of real SQL settles the answer, so the scan stops there.
            blank = false;
            return false;
        }
        return true;
    });
    return blank;
}

QString StripStatementEnd(const QString &sql) {
    qsizetype end = 0;
    ScanSyntax(
        sql,
        [&](qsizetype i) {
            // The end moves past each character that matters, so a ';' between statements survives
            // and just the tail is lost: "select 1; -- x" gives "select 1".
            if (!sql[i].isSpace() && sql[i] != u';') end = i + 1;
            return true;
        },
        [&](qsizetype, qsizetype literalEnd) { end = literalEnd; });
    return sql.left(end);
}

QString InsertTable(const QString &sql) {
    static const QRegularExpression insert(
        uR"(^\s*insert\s+into\s+([\p{L}\p{N}_]+))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = insert.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsPlainIdentifier(const QString &text, bool allowQualified) {
    if (text.isEmpty()) return false;
    int dots = 0;
    bool partStart = true;
    for (QChar c : text) {
        if (c == u'.') {
            // partStart is still set when a part has no character yet, which refuses ".a" and
            // "a..b"; the dot count refuses "a.b.c".
            if (partStart || !allowQualified || ++dots > 1) return false;
            partStart = true;
            continue;
        }
        if (!IsNameChar(c)) return false;
        if (partStart && c.isDigit()) return false;
        partStart = false;
    }
    // Refuses a name that ends in its dot, such as "a.".
    return !partStart;
}

bool MentionsSecret(const QString &sql) {
    // Searches literals and comments as well, so a statement may be masked needlessly; that costs
    // a less readable log line and nothing else.
    return sql.contains(u"密码"_s) || sql.contains(u"password"_s, Qt::CaseInsensitive)
           || sql.contains(u"pwd"_s, Qt::CaseInsensitive);
}

QString MaskQuoted(const QString &text, bool doubleQuotesToo) {
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || (doubleQuotesToo && c == u'"')) {
            ++i;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            // The mask has a fixed width, so the length of the value does not show; 'it''s' gives
            // a single '***'. An unclosed quote masks everything to the end.
            out += c + u"***"_s + c;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Double-quoted names stay readable, as they normally hold columns and tables.
QString SqlForLog(const QString &sql) { return MentionsSecret(sql) ? MaskQuoted(sql, false) : sql; }
