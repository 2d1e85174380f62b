/*
 * Checks the module and component definitions an administrator edits, then stores or deletes their
 * rows in _Module and _Component. The heart of it is the test of list queries: the text is split
 * into tokens and must be one plain select, then the database prepares it and reports which tables
 * and functions it would touch. The checks return an empty string for success or a message for the
 * user, and they rewrite the definition with the catalogue's spelling of names. Saving does no
 * checking, so a caller has to check first and save the same object.
 */
#include "admin/definition_editing.h"

#include "admin/module_definitions.h"
#include "core/text_routines.h"
#include "platform/db/db_backend.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Functions a list query may call: pure ones of both databases. SQLite reports LIKE and GLOB
// as calls of like() and glob().
const QSet<QString> &PlainFunctions() {
    // Names are stored in lower case, and both lookups lower the name they search for. An entry
    // with a capital would never match.
    static const QSet<QString> names = {
        u"count"_s,   u"sum"_s,   u"min"_s,   u"max"_s,   u"avg"_s,   u"total"_s, u"coalesce"_s, u"ifnull"_s,
        u"nullif"_s,  u"lower"_s, u"upper"_s, u"trim"_s,  u"ltrim"_s, u"rtrim"_s, u"length"_s,   u"substr"_s,
        u"replace"_s, u"abs"_s,   u"round"_s, u"instr"_s, u"like"_s,  u"glob"_s,
    };
    return names;
}

// Words that may stand before "(" without being a call.
const QSet<QString> &WordsBeforeParenthesis() {
    // Without this list "id in (1,2)" would be refused as a call of a function named in.
    static const QSet<QString> words = {
        u"select"_s, u"from"_s,  u"where"_s,  u"and"_s,     u"or"_s,   u"not"_s,  u"in"_s,   u"exists"_s,
        u"on"_s,     u"join"_s,  u"having"_s, u"when"_s,    u"then"_s, u"else"_s, u"as"_s,   u"distinct"_s,
        u"all"_s,    u"union"_s, u"like"_s,   u"between"_s, u"by"_s,   u"cast"_s, u"case"_s, u"is"_s,
    };
    return words;
}

// Words that turn a select into a write or a lock: SELECT ... INTO makes a table on
// PostgreSQL, FOR UPDATE locks rows, WITH may carry a data-changing statement.
const QSet<QString> &WritingWords() {
    // Compared with whole word tokens, so a column such as format passes although it begins with
    // for, and so does the word inside a literal.
    static const QSet<QString> words = {u"into"_s, u"for"_s, u"with"_s};
    return words;
}

// A Literal keeps its surrounding quotes, so its text can never equal a symbol: the literal '(' is
// three characters long and is not taken for a parenthesis.
struct Token {
    enum Kind { Word, Number, Literal, Symbol } kind;
    QString text;
};

bool IsWordStart(QChar c) {
    // isLetter covers Chinese characters too, so a field name such as 编号 is read as a word without
    // quoting.
    return c.isLetter() || c == u'_';
}

bool IsWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The tokens of the text, or the fault that stops reading it.
QString Tokenise(const QString &sql, QList<Token> &tokens) {
    static const QStringList pairs = {u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"||"_s};
    // Characters missing here end in the refusal at the bottom of the loop. That includes the
    // double quote, so quoted identifiers are not accepted, and neither are square brackets or
    // backslashes.
    static const QString singles = u"=<>+-*/%,.();"_s;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const QString two = sql.mid(i, 2);
        // Has to come before the symbols, since "-", "/" and "*" are each allowed alone and a
        // comment opener would otherwise pass as two of them.
        if (two == u"--"_s || two == u"/*"_s) return u"不能带注释"_s;
        if (c == u'\'') {
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) return u"引号不成对"_s;
                if (sql[j] != u'\'') continue;
                // A doubled quote stands for one quote inside the literal. In 'a''b' the quotes at
                // positions 2 and 3 are skipped together, and the one at 5 closes a token of six
                // characters.
                if (j + 1 < n && sql[j + 1] == u'\'') {
                    ++j;
                    continue;
                }
                break;
            }
            tokens.append({Token::Literal, sql.mid(i, j - i + 1)});
            i = j + 1;
            continue;
        }
        if (IsWordStart(c)) {
            qsizetype j = i;
            while (j < n && IsWordPart(sql[j]))
                ++j;
            // E'..', B'..', U&'..': literals with escapes of their own.
            if (j < n && (sql[j] == u'\'' || sql[j] == u'&')) return u"不能使用带前缀的字符串"_s;
            tokens.append({Token::Word, sql.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            // Refuses a number that runs into a word: "1e5" stops after the 1 and reports "1e".
            // This also leaves no exponents or hexadecimal forms.
            if (j < n && IsWordPart(sql[j])) return u"数字“"_s + sql.mid(i, j - i + 1) + u"”写法不对"_s;
            tokens.append({Token::Number, sql.mid(i, j - i)});
            i = j;
            continue;
        }
        // Two-character operators are tried first, so "<=" becomes one token. A lone "|" or "!" is
        // in neither list and is refused.
        if (pairs.contains(two)) {
            tokens.append({Token::Symbol, two});
            i += 2;
            continue;
        }
        if (singles.contains(c)) {
            tokens.append({Token::Symbol, QString(c)});
            ++i;
            continue;
        }
        return u"不能使用字符“"_s + c + u"”"_s;
    }
    return {};
}

// The checks that need no database: the statement's shape and the calls it writes out.
QString TextFault(const QString &sql) {
    QList<Token> tokens;
    if (const QString fault = Tokenise(sql, tokens); !fault.isEmpty()) return fault;
    if (tokens.isEmpty()) return u"不能为空"_s;
    // One closing semicolon is tolerated. In "select 1;;" the second is removed here and the first
    // is found by the loop, which refuses it.
    if (tokens.last().kind == Token::Symbol && tokens.last().text == u";"_s) tokens.removeLast();
    if (tokens.isEmpty() || tokens.first().kind != Token::Word ||
        tokens.first().text.compare(u"select"_s, Qt::CaseInsensitive) != 0)
        return u"只能是一条select语句"_s;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Symbol && t.text == u";"_s) return u"只能是一条select语句"_s;
        if (t.kind != Token::Word) continue;
        const QString word = t.text.toLower();
        if (WritingWords().contains(word)) return u"不能使用“"_s + t.text + u"”"_s;
        // A word directly followed by "(" counts as a call unless it is a known keyword; blanks
        // between them make no difference, as the tokens hold none. "count (" passes, while
        // "pg_sleep(" is refused before the database sees the statement.
        const bool call = i + 1 < tokens.size() && tokens[i + 1].text == u"("_s;
        if (call && !PlainFunctions().contains(word) && !WordsBeforeParenthesis().contains(word))
            return u"不能调用函数“"_s + t.text + u"”"_s;
    }
    return {};
}

const QString &ParameterTable() {
    static const QString name = u"_Parameter"_s;
    return name;
}

// Works on the name alone, so it needs the catalogue's spelling, without leading blanks.
bool IsSystemTable(const QString &table) {
    return table.startsWith(u'_');
}

QString Quoted(const QString &name) {
    return u"“"_s + name + u"”"_s;
}

} // namespace

bool ListQueryMayRead(const QString &table) {
    // A list of what is permitted, not of what is forbidden: a table the catalogue does not know
    // is refused, and so is every system table except _Parameter.
    const SchemaTable *known = FindSchemaTable(table);
    if (!known) return false;
    return known->name.startsWith(u"YD_"_s, Qt::CaseInsensitive) ||
           known->name.compare(ParameterTable(), Qt::CaseInsensitive) == 0;
}

QString ListQueryFault(DbConnection &data, const QString &sql, int minimumColumns) {
    // The text check comes first, so a statement with a forbidden shape is never handed to the
    // database, not even to be prepared.
    if (const QString fault = TextFault(sql); !fault.isEmpty()) return fault;
    // What the database itself says the statement would do; it is prepared, never run.
    StatementInspection seen;
    if (!data.InspectStatement(sql, seen)) {
        // The database's own first line: "relation "x" does not exist".
        QString reason = data.lastError().section(u'\n', 0, 0).trimmed();
        // Cuts the six characters of the server's prefix: "ERROR:  relation ..." becomes "relation
        // ...".
        if (reason.startsWith(u"ERROR:"_s)) reason = reason.mid(6).trimmed();
        return u"不能运行（"_s + reason + u"）"_s;
    }
    if (seen.writes || !seen.otherActions.isEmpty()) return u"不能写入或锁定数据"_s;
    for (const QString &table : std::as_const(seen.tables)) {
        if (ListQueryMayRead(table)) continue;
        const SchemaTable *known = FindSchemaTable(table); // PostgreSQL reports names folded
        return u"不能读取表"_s + Quoted(known ? known->name : table);
    }
    // Repeats the function check on what the database reports, which may include calls the text
    // does not write with a parenthesis. That is why like and glob must stay in the permitted
    // list.
    for (const QString &function : std::as_const(seen.functions))
        if (!PlainFunctions().contains(function.toLower())) return u"不能调用函数"_s + Quoted(function);
    // Quick search asks for two columns and a dropdown for one. More than the minimum is accepted.
    if (seen.columns < minimumColumns) return u"至少要有%1列"_s.arg(minimumColumns);
    return {};
}

// Stops at the first fault and returns it. The module is changed along the way, so after a fault
// it may be partly normalised and should not be saved. The storedTable argument is the table the
// row already names, empty for a new module.
QString CheckModuleDefinition(DbConnection &data, ModuleDefinition &module, const QString &storedTable) {
    if (module.windowTitle.isEmpty()) return u"窗口标题不能为空"_s;
    if (module.operations.isEmpty()) return u"操作组件不能为空"_s;
    module.table = module.table.trimmed();
    if (module.table.isEmpty()) return u"数据库表名不能为空"_s;
    const SchemaTable *table = FindSchemaTable(module.table);
    if (!table) return u"数据库中没有表"_s + Quoted(module.table) + u"！"_s;
    // A module that already points to a system table may keep it, but none can be newly pointed at
    // one. An empty storedTable equals no system name, so new modules get no exception.
    if (IsSystemTable(table->name) && table->name.compare(storedTable.trimmed(), Qt::CaseInsensitive) != 0)
        return u"模块不能指向系统表"_s + Quoted(table->name) + u"！"_s;
    // From here the catalogue's spelling is stored, whatever case the user typed.
    module.table = table->name;

    // Quick search is optional; blanks alone are stored as an empty string.
    if (module.quickSearch.trimmed().isEmpty()) {
        module.quickSearch.clear();
        return {};
    }
    const QuickSearch quick = ParseQuickSearch(module.quickSearch);
    if (!quick.isValid()) return u"快捷检索应写作“字段|select语句”！"_s;
    const SchemaColumn *column = table->column(quick.field);
    if (!column)
        return u"快捷检索：表"_s + Quoted(table->name) + u"中没有字段"_s + Quoted(quick.field) + u"！"_s;
    if (const QString fault = ListQueryFault(data, quick.sql, 2); !fault.isEmpty())
        return u"快捷检索：select语句"_s + fault + u"！"_s;
    // Rebuilt from the parsed parts, so the saved text holds the catalogue's field name and
    // exactly the statement that was checked.
    module.quickSearch = column->name + u'|' + quick.sql;
    return {};
}

QString CheckComponentDefinition(DbConnection &data, ComponentDefinition &component,
                                 const QString &moduleTable) {
    // The owning module's table must be known first, because the field is looked up among its
    // columns.
    const SchemaTable *table = FindSchemaTable(moduleTable.trimmed());
    if (!table) return u"所属模块的数据库表名"_s + Quoted(moduleTable) + u"不在数据库中！"_s;
    component.field = component.field.trimmed();
    const SchemaColumn *column = table->column(component.field);
    if (!column) return u"表"_s + Quoted(table->name) + u"中没有字段"_s + Quoted(component.field) + u"！"_s;
    component.field = column->name;
    // A stored password shown as text would put every hash (or an old clear text) on screen.
    if (MentionsSecret(column->name) && component.dataType != u"密码型"_s)
        return u"字段"_s + Quoted(column->name) + u"存放密码，字段数据类型只能是密码型！"_s;
    if (component.dropdown.contains(u"SQL"_s)) {
        // Takes the statement out of the brackets: "SQL[select 1]" gives "select 1". Empty
        // brackets give an empty text, which the query check reports as a fault.
        const QString sql = TextBetween(component.dropdown, u"["_s, u"]"_s);
        if (const QString fault = ListQueryFault(data, sql, 1); !fault.isEmpty())
            return u"下拉框参数：SQL[...]中的语句"_s + fault + u"！"_s;
    }
    return {};
}

QString StoredModuleTable(DbConnection &definitions, qint64 moduleId) {
    RecordSet rows;
    rows.Bind(definitions);
    // No id, a failed query and a missing row all give an empty string, which the module check
    // treats as having no stored table.
    if (moduleId <= 0 || !rows.Open(u"select 数据库表名 from _Module where 编号=?"_s, {moduleId}) ||
        rows.Eof())
        return {};
    return rows.ReadText(0).trimmed();
}

bool SaveModuleDefinition(DbConnection &definitions, qint64 id, const ModuleDefinition &module) {
    // The order must match the column lists of both statements below, as the placeholders are
    // bound by position. The update appends the id as the sixth value.
    const QVariantList values = {module.windowTitle, module.moduleTitle, module.table, module.operations,
                                 module.quickSearch};
    // An id above 0 updates that row, anything else inserts a new one. changes() is read only
    // after a successful Execute, and it turns an update of a row that no longer exists into
    // false.
    if (id > 0)
        return definitions.Execute(
                   u"update _Module set 窗口标题=?,模块标题=?,数据库表名=?,操作组件=?,快捷检索=? "
                   "where 编号=?"_s,
                   values + QVariantList{id}) &&
               definitions.changes() > 0;
    return definitions.Execute(
               u"insert into _Module(窗口标题,模块标题,数据库表名,操作组件,快捷检索) values(?,?,?,?,?)"_s,
               values) &&
           definitions.changes() > 0;
}

bool SaveComponentDefinition(DbConnection &definitions, qint64 id, const ComponentDefinition &c) {
    // Fourteen values shared by both statements, bound by position. The update adds the row id;
    // the insert adds the module id as the fifteenth. An update therefore leaves the component
    // with the module it was created for.
    const QVariantList values = {c.field,        c.dataType,  c.label,    c.remark, c.labelWidth,
                                 c.controlWidth, c.gridWidth, c.dropdown, c.kind,   c.passedData,
                                 c.order,        c.required,  c.shown,    c.inGrid};
    if (id > 0)
        return definitions.Execute(
                   u"update _Component set 对应数据库字段=?,字段数据类型=?,组件标签标题=?,备注说明=?,"
                   "标签宽度=?,组件宽度=?,表列宽=?,下拉框参数=?,组件类型=?,传入数据=?,排序=?,必填=?,"
                   "组件显示=?,报表显示=? where 编号=?"_s,
                   values + QVariantList{id}) &&
               definitions.changes() > 0;
    return definitions.Execute(
               u"insert into _Component(对应数据库字段,字段数据类型,组件标签标题,备注说明,标签宽度,"
               "组件宽度,表列宽,下拉框参数,组件类型,传入数据,排序,必填,组件显示,报表显示,对应模块ID) "
               "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
               values + QVariantList{c.moduleId}) &&
           definitions.changes() > 0;
}

bool DeleteModuleDefinition(DbConnection &definitions, qint64 id) {
    // True means a row really went away: deleting the same id again runs without error but changes
    // nothing, and returns false.
    return definitions.Execute(u"delete from _Module where 编号=?"_s, {id}) && definitions.changes() > 0;
}

bool DeleteComponentDefinition(DbConnection &definitions, qint64 id) {
    return definitions.Execute(u"delete from _Component where 编号=?"_s, {id}) && definitions.changes() > 0;
}
