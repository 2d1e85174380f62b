/*
 * Runs a query into an in-memory table, walks it with a cursor, and turns pending field edits into
 * insert, update and delete statements. Open decides whether the SQL has one writable source table
 * and whether reading its rows can wait; the reading and moving methods then call EnsureFetched
 * before they touch the cursor. Readers return a default value when there is no current row or no
 * such column. The Write methods only collect edits; Update sends them and changes the local table
 * after the statement has succeeded, as Delete does. Both find the row by its 编号, so the set must
 * contain that column to change or remove rows.
 */
#include "platform/db/record_set.h"

#include "platform/db/db_connection.h"
#include "platform/db/db_values.h"
#include "platform/db/result_table.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/text.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

class RecordSetData {
public:
    // Rows held in memory; cursor positions index into this table.
    ResultTable table;
    QString sql;
    QVariantList params;
    QString writeTable;   // the one table behind the set, empty when it cannot be written
    bool fetched = true;  // false for a whole-table set until it is first read
    int position = 0;     // -1 before the first row, rowCount() past the last
    // Set by Delete while position already points at the following row. Until a move clears it
    // there is no current row, so reads give defaults.
    bool afterDelete = false;
    bool adding = false;
    // Pending writes in the order first made, one entry per field name regardless of case. Update
    // or Delete empties the list.
    std::vector<std::pair<QString, QVariant>> edits;
};

namespace {

// "select ... from T [where|order|group ...]": T is the table that writes go to. A join, a
// list of tables or an alias leaves the set read-only.
QString SourceTable(const QString &sql, bool *wholeTable) {
    // Group 1 is the select list, group 2 the table, group 3 whatever follows the keyword. "select
    // a from T where b=1" gives T; "select a from T x" does not match, because only where, order,
    // group or limit may follow the table name. Dot matches line breaks, so SQL spread over
    // several lines works too.
    static const QRegularExpression single(
        uR"(^\s*select\s+(.+?)\s+from\s+([\p{L}\p{N}_]+)\s*(?:(?:where|order|group|limit)\b(.*))?$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    const QString text = StripStatementEnd(sql);
    const QRegularExpressionMatch m = single.match(text);
    *wholeTable = false;
    // A whole table needs "*" as the select list and nothing after the name. The endsWith test
    // also rejects a dangling keyword: in "select * from T where" group 3 is empty, but the text
    // does not end with T.
    if (!m.hasMatch()) return {};
    *wholeTable = m.captured(1).trimmed() == u"*"_s && m.capturedLength(3) == 0
                  && text.trimmed().endsWith(m.captured(2));
    return m.captured(2);
}

// NaN and infinities give 0, and 2.5 gives 2 while 3.5 gives 4. The limits lie just inside the
// qint64 range (about 9.223e18), because converting a double outside that range is undefined
// behaviour.
qint64 RoundToInt(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::nearbyint(value);  // halves to even, as the runtime rounds
    if (rounded >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

}  // namespace

// The view points into the local buffer, so the text is copied into a QString before returning.
QString RealCellText(double value) {
    NumberText buffer;
    const std::string_view text = RealText(value, buffer);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace {

// Accepts the listed words and marks after trimming; other text counts as true when it converts to
// a non-zero number.
bool TextIsTrue(const QString &text) {
    const QString t = text.trimmed();
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t.compare(u"t"_s, Qt::CaseInsensitive) == 0
        || t.compare(u"yes"_s, Qt::CaseInsensitive) == 0 || t == u"是"_s || t == u"√"_s)
        return true;
    return ToNumber(t) != 0;
}

}  // namespace

RecordSet::RecordSet() = default;
// Defined here, where RecordSetData is complete, because destroying the unique_ptr needs the full
// type.
RecordSet::~RecordSet() = default;

// Keeps only the address, so the connection must outlive its use by the set. Rows already open are
// left as they are.
void RecordSet::Bind(DbConnection &connection) { connection_ = &connection; }

bool RecordSet::Open(const QString &sqlOrTable, const QVariantList &params) {
    // The previous set is dropped first, so a failed Open leaves the set closed rather than
    // showing the old rows.
    Close();
    if (!connection_) {
        qWarning().noquote() << u"Record set opened without a connection: %1"_s.arg(SqlForLog(sqlOrTable));
        return false;
    }
    auto data = std::make_unique<RecordSetData>();
    const QString trimmed = sqlOrTable.trimmed();
    bool wholeTable = false;
    // A bare name becomes "select * from name" and is writable at once; other text has to pass
    // SourceTable to be writable. Parameters rule out the delayed read in both cases.
    if (IsPlainIdentifier(trimmed)) {
        data->writeTable = trimmed;
        data->sql = u"select * from "_s + trimmed;
        wholeTable = params.isEmpty();
    } else {
        data->sql = sqlOrTable;
        data->writeTable = SourceTable(sqlOrTable, &wholeTable);
        wholeTable = wholeTable && params.isEmpty();
    }
    data->params = params;
    if (wholeTable) {
        // Opened to add a row, most often: learn the columns now, read the rows when asked.
        if (!connection_->Query(StripStatementEnd(data->sql) + u" where 1=0"_s, {}, data->table))
            return false;
        // The table now has its columns but no rows; EnsureFetched runs data->sql later.
        data->fetched = false;
    } else if (!connection_->Query(data->sql, params, data->table)) {
        return false;
    }
    // The new state is installed only after its query has succeeded.
    data_ = std::move(data);
    return true;
}

void RecordSet::Close() { data_.reset(); }

bool RecordSet::isOpen() const { return data_ != nullptr; }

// Reads the rows of a whole-table set on first use, unless rows were already added through it.
static void EnsureFetched(DbConnection *connection, RecordSetData *data) {
    if (!data || data->fetched) return;
    // Marked before the query runs, so a failed read leaves an empty set with its columns and is
    // not repeated on each later call.
    data->fetched = true;
    if (data->table.rowCount() > 0 || !connection) return;
    ResultTable rows;
    if (connection->Query(data->sql, data->params, rows)) data->table = std::move(rows);
    data->position = 0;
}

int RecordSet::RecordCount() const {
    // Can load rows from a const method because the constness of a unique_ptr does not extend to
    // the object it points to.
    EnsureFetched(connection_, data_.get());
    return data_ ? data_->table.rowCount() : 0;
}

// Needs no fetch: even a delayed set learned its columns in Open.
int RecordSet::FieldCount() const { return data_ ? data_->table.columnCount() : 0; }

QString RecordSet::FieldName(int index) const {
    if (!data_ || index < 0 || index >= data_->table.columnCount()) return {};
    return data_->table.names[index];
}

// When two columns share a name, the first one wins. The -1 for a missing name can go straight to
// the index overloads, which answer it with their default.
int RecordSet::FieldIndex(const QString &name) const {
    if (!data_) return -1;
    const QStringList &names = data_->table.names;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A closed set counts as at the end, so a loop running until Eof stops at once. An empty set is at
// both Eof and Bof.
bool RecordSet::Eof() const {
    EnsureFetched(connection_, data_.get());
    return !data_ || data_->position >= data_->table.rowCount();
}

bool RecordSet::Bof() const {
    EnsureFetched(connection_, data_.get());
    return !data_ || data_->position < 0 || data_->table.rowCount() == 0;
}

int RecordSet::position() const {
    EnsureFetched(connection_, data_.get());
    return data_ ? data_->position : 0;
}

void RecordSet::MoveFirst() { Move(0); }

void RecordSet::MoveNext() {
    EnsureFetched(connection_, data_.get());
    if (!data_) return;
    // After a delete the cursor already stands on the row that followed the deleted one.
    if (data_->afterDelete) data_->afterDelete = false;
    else if (data_->position < data_->table.rowCount()) ++data_->position;
}

void RecordSet::MovePrevious() {
    EnsureFetched(connection_, data_.get());
    if (!data_) return;
    // The row before a deleted one is still one position back, so the flag is cleared and the
    // cursor steps back as usual.
    data_->afterDelete = false;
    if (data_->position >= 0) --data_->position;
}

void RecordSet::MoveLast() {
    EnsureFetched(connection_, data_.get());
    // For an empty set this is Move(0), which is also the end position.
    if (data_) Move(qMax(0, data_->table.rowCount() - 1));
}

void RecordSet::Move(int row) {
    EnsureFetched(connection_, data_.get());
    if (!data_) return;
    data_->afterDelete = false;
    // Out-of-range targets are clamped: with 3 rows, 10 becomes 3 (Eof) and -5 becomes -1 (Bof).
    data_->position = qBound(-1, row, data_->table.rowCount());
}

// The current row, or -1 when the cursor is off the rows (or on a row just deleted).
static int CurrentRow(const RecordSetData *data) {
    if (!data || data->afterDelete || data->position < 0 || data->position >= data->table.rowCount())
        return -1;
    return data->position;
}

QString RecordSet::ReadText(const QString &field) const { return ReadText(FieldIndex(field)); }

QString RecordSet::ReadText(int index) const {
    // Must come before CurrentRow: on an unread whole table the row count is still 0 and no row
    // would be found.
    EnsureFetched(connection_, data_.get());
    return TextAt(CurrentRow(data_.get()), index);
}

QString RecordSet::TextAt(int row, int index) const {
    EnsureFetched(connection_, data_.get());
    if (!data_ || row < 0 || row >= data_->table.rowCount() || index < 0
        || index >= data_->table.columnCount())
        return {};
    // NULL reads as empty text and booleans as "1" or "0"; use IsNull to tell NULL from an empty
    // string.
    const ResultTable &t = data_->table;
    switch (t.type(row, index)) {
    case CellType::Null: return {};
    case CellType::Int: return QString::number(t.intAt(row, index));
    case CellType::Real: return RealCellText(t.realAt(row, index));
    case CellType::Bool: return t.boolAt(row, index) ? u"1"_s : u"0"_s;
    case CellType::Text: return t.stringAt(row, index);
    }
    return {};
}

const ResultTable *RecordSet::rows() const {
    EnsureFetched(connection_, data_.get());
    return data_ ? &data_->table : nullptr;
}

double RecordSet::ReadNumber(const QString &field) const { return ReadNumber(FieldIndex(field)); }

double RecordSet::ReadNumber(int index) const {
    EnsureFetched(connection_, data_.get());
    const int row = CurrentRow(data_.get());
    if (row < 0 || index < 0 || index >= data_->table.columnCount()) return 0;
    const ResultTable &t = data_->table;
    switch (t.type(row, index)) {
    case CellType::Null: return 0;
    case CellType::Int: return double(t.intAt(row, index));
    case CellType::Real: return t.realAt(row, index);
    case CellType::Bool: return t.boolAt(row, index) ? 1 : 0;
    case CellType::Text: return ToNumber(t.stringAt(row, index));
    }
    return 0;
}

qint64 RecordSet::ReadInt(const QString &field) const { return ReadInt(FieldIndex(field)); }

qint64 RecordSet::ReadInt(int index) const {
    EnsureFetched(connection_, data_.get());
    const int row = CurrentRow(data_.get());
    if (row < 0 || index < 0 || index >= data_->table.columnCount()) return 0;
    // Integer cells skip the double conversion, which would lose exactness above 2^53. Other types
    // go through ReadNumber and are rounded.
    if (data_->table.type(row, index) == CellType::Int) return data_->table.intAt(row, index);
    return RoundToInt(ReadNumber(index));
}

bool RecordSet::ReadBool(const QString &field) const { return ReadBool(FieldIndex(field)); }

bool RecordSet::ReadBool(int index) const {
    EnsureFetched(connection_, data_.get());
    const int row = CurrentRow(data_.get());
    if (row < 0 || index < 0 || index >= data_->table.columnCount()) return false;
    const ResultTable &t = data_->table;
    switch (t.type(row, index)) {
    case CellType::Null: return false;
    case CellType::Int: return t.intAt(row, index) != 0;
    case CellType::Real: return t.realAt(row, index) != 0;
    case CellType::Bool: return t.boolAt(row, index);
    case CellType::Text: return TextIsTrue(t.stringAt(row, index));
    }
    return false;
}

QDateTime RecordSet::ReadDate(const QString &field) const { return ReadDate(FieldIndex(field)); }

QDateTime RecordSet::ReadDate(int index) const {
    EnsureFetched(connection_, data_.get());
    const int row = CurrentRow(data_.get());
    if (row < 0 || index < 0 || index >= data_->table.columnCount()) return {};
    // Only text cells are parsed as dates; numbers, booleans and NULL give an invalid QDateTime.
    if (data_->table.type(row, index) != CellType::Text) return {};
    return ParseDbDateTime(data_->table.stringAt(row, index));
}

bool RecordSet::IsNull(const QString &field) const {
    EnsureFetched(connection_, data_.get());
    const int row = CurrentRow(data_.get());
    const int index = FieldIndex(field);
    // A missing column or no current row counts as NULL, in line with the defaults the readers
    // return.
    if (row < 0 || index < 0) return true;
    return data_->table.type(row, index) == CellType::Null;
}

QVariant RecordSet::ReadValue(int row, int index) const {
    EnsureFetched(connection_, data_.get());
    if (!data_ || row < 0 || row >= data_->table.rowCount() || index < 0
        || index >= data_->table.columnCount())
        return {};
    return data_->table.valueAt(row, index);
}

// Discards edits not yet sent and leaves the cursor alone, so reads still show the old current row
// until Update. It does not fetch, which lets a row be added without loading the table.
void RecordSet::AddNew() {
    if (!data_) return;
    data_->adding = true;
    data_->edits.clear();
}

static void Write(RecordSetData *data, const QString &field, QVariant value) {
    if (!data) return;
    // The last value wins, while the first spelling and place stay, so a column cannot appear
    // twice in the statement. Field names are not checked until Update.
    for (auto &[name, old] : data->edits)
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            old = std::move(value);
            return;
        }
    data->edits.emplace_back(field, std::move(value));
}

void RecordSet::WriteText(const QString &field, const QString &value) { Write(data_.get(), field, value); }
void RecordSet::WriteNumber(const QString &field, double value) { Write(data_.get(), field, value); }
void RecordSet::WriteInt(const QString &field, qint64 value) { Write(data_.get(), field, value); }
void RecordSet::WriteBool(const QString &field, bool value) { Write(data_.get(), field, value); }
// An invalid date is stored as a null QVariant instead of text.
void RecordSet::WriteDate(const QString &field, const QDateTime &value) {
    // Bound as ISO text: the one form both databases store and compare.
    Write(data_.get(), field, value.isValid() ? QVariant(IsoDateTimeText(value)) : QVariant());
}

// The 编号 of the current row, 0 when the set has no such column or no current row.
static qint64 CurrentId(const RecordSet &rs, const RecordSetData *data) {
    // This check does not load rows, so a whole-table set must have been read or moved before
    // Update or Delete can find its row.
    if (CurrentRow(data) < 0) return 0;
    return rs.ReadInt(u"编号"_s);
}

bool RecordSet::Update() {
    if (!data_ || !connection_) return false;
    RecordSetData &d = *data_;
    // Edits and the adding flag are taken out up front, so they are gone even if Update fails; a
    // retry has to write the fields again.
    auto edits = std::exchange(d.edits, {});
    const bool adding = std::exchange(d.adding, false);
    // Changing nothing succeeds without a statement, but a new row with no edits still goes on to
    // an insert.
    if (!adding && edits.empty()) return true;
    if (d.writeTable.isEmpty()) {
        qWarning().noquote() << u"Record set cannot be written (not one table): %1"_s.arg(SqlForLog(d.sql));
        return false;
    }
    const SchemaTable *schema = FindSchemaTable(d.writeTable);
    QStringList columns;
    QVariantList values;
    for (const auto &[name, value] : edits) {
        // Column names are placed in the SQL text itself, unlike values, which are bound to "?"
        // marks, so only plain identifiers may pass.
        if (!IsPlainIdentifier(name)) {
            qWarning().noquote() << u"Record set write to a bad field name: %1"_s.arg(name);
            return false;
        }
        // Takes the catalogue's spelling when the column is known there; otherwise the caller's
        // spelling is used.
        const SchemaColumn *column = schema ? schema->column(name) : nullptr;
        columns << (column ? column->name : name);
        values << value;
    }

    if (adding) {
        QString sql;
        if (columns.isEmpty()) {
            sql = u"insert into %1 default values"_s.arg(d.writeTable);
        } else {
            QStringList marks(columns.size(), u"?"_s);
            sql = u"insert into %1(%2) values(%3)"_s.arg(d.writeTable, columns.join(u','), marks.join(u','));
        }
        if (!connection_->Execute(sql, values)) return false;
        // The new row becomes the current one, with its 编号 and the table's defaults.
        const qint64 id = connection_->lastInsertId(d.writeTable);
        ResultTable row;
        if (id > 0
            && connection_->Query(u"select * from %1 where 编号=?"_s.arg(d.writeTable), {id}, row)
            && row.rowCount() == 1) {
            // Cells are matched by column name, so a set selecting only some columns keeps just
            // those from the full row.
            d.table.appendRowFrom(row, 0);
        } else {
            // Without a usable id or a row read back, the local row is built from the written
            // values; columns that were not written become NULL.
            ResultTable written;
            written.setColumns(columns);
            for (const QVariant &value : std::as_const(values)) written.appendValue(value);
            written.endRow();
            d.table.appendRowFrom(written, 0);
        }
        // Stops a later read from running the delayed query, so an unread whole table shows just
        // the added rows.
        d.fetched = true;
        d.afterDelete = false;
        d.position = d.table.rowCount() - 1;
        return true;
    }

    const qint64 id = CurrentId(*this, &d);
    if (id <= 0) {
        qWarning().noquote() << u"Record set update without a current row with 编号: %1"_s.arg(SqlForLog(d.sql));
        return false;
    }
    QStringList sets;
    for (const QString &column : std::as_const(columns)) sets << column + u"=?"_s;
    // The id goes last to match the final "?": edits to a and b give "set a=?,b=? where 编号=?" with
    // values a, b, id. It is the id held before the edit, even if 编号 itself is being changed.
    values << id;
    if (!connection_->Execute(u"update %1 set %2 where 编号=?"_s.arg(d.writeTable, sets.join(u',')), values))
        return false;
    const int row = CurrentRow(&d);
    // Mirrors the edits locally without reading the row again. The loop runs over columns, so the
    // extra id in values is not used, and columns outside the select list are skipped.
    for (int i = 0; i < columns.size(); ++i)
        if (const int index = FieldIndex(columns[i]); index >= 0) d.table.setValue(row, index, values[i]);
    return true;
}

bool RecordSet::Delete() {
    if (!data_ || !connection_) return false;
    RecordSetData &d = *data_;
    // Pending edits are dropped even if the delete then fails.
    d.edits.clear();
    d.adding = false;
    if (d.writeTable.isEmpty()) {
        qWarning().noquote() << u"Record set cannot delete (not one table): %1"_s.arg(SqlForLog(d.sql));
        return false;
    }
    const qint64 id = CurrentId(*this, &d);
    if (id <= 0) {
        qWarning().noquote() << u"Record set delete without a current row with 编号: %1"_s.arg(SqlForLog(d.sql));
        return false;
    }
    if (!connection_->Execute(u"delete from %1 where 编号=?"_s.arg(d.writeTable), {id})) return false;
    // The position stays put while later rows shift down one. If the last row was deleted,
    // position equals the row count and Eof is true at once.
    d.table.removeRow(d.position);
    d.afterDelete = true;
    return true;
}
