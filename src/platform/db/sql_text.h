#pragma once
// Small readers of SQL text: they skip quoted literals, quoted names and comments, so a '?' or
// a ';' inside a value is never taken for syntax.

#include <QString>
#include <QStringList>

// '?' placeholders outside literals become $1, $2, ... (PostgreSQL); count receives how many.
QString NumberPlaceholders(const QString &sql, int *count);
int CountPlaceholders(const QString &sql);
// The statements of a script, split at ';' outside literals; empty statements dropped. An
// SQLite trigger's BEGIN ... END body stays in its statement; $$ ... $$ is one literal.
QStringList SplitSqlStatements(const QString &script);
// The text with its comments left out; literals are kept as they are.
QString SqlWithoutComments(QStringView sql);
// The text without a trailing ';', blanks and comments.
QString StripStatementEnd(const QString &sql);
// True when nothing but blanks, ';' and comments follows in the text.
bool OnlyBlanksAndComments(QStringView text);
// The table of an "insert into T ..." statement, empty for any other statement.
QString InsertTable(const QString &sql);
// A bare name: letters (any script), digits and '_', optionally qualified once ("a.编号").
bool IsPlainIdentifier(const QString &text, bool allowQualified = false);
// The SQL for the debug log: when it names a password column, every literal is masked.
QString SqlForLog(const QString &sql);
// Every quoted span ('...', and "..." when asked) replaced by '***'.
QString MaskQuoted(const QString &text, bool doubleQuotesToo);
// True when the statement names a password column (密码, password, pwd).
bool MentionsSecret(const QString &sql);
