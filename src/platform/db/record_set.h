#pragma once
// A client-side cursor over the rows of one query, as ADO's record set: reads by field name
// (case-insensitive) or index, where a missing field or NULL reads as 0 or "", and writes of one
// table's rows through AddNew/Write*/Update/Delete.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class DbConnection;
class RecordSetData;
class ResultTable;

// A real as the record set reads it as text: ToText's 13 significant digits, fast.
QString RealCellText(double value);

class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    void Bind(DbConnection &connection);
    DbConnection *connection() const { return connection_; }

    // SQL text, or a bare table name (all its rows). False on failure (the set stays closed).
    // A whole table (a bare name or "select * from T") is read only when the set is first read
    // or moved: opened to add a row, it never loads the table, and then shows only the rows
    // added through it.
    bool Open(const QString &sqlOrTable, const QVariantList &params = {});
    void Close();
    bool isOpen() const;

    int RecordCount() const;
    int FieldCount() const;
    // Field names as the schema spells them (PostgreSQL folds unquoted names to lower case).
    QString FieldName(int index) const;
    int FieldIndex(const QString &name) const;  // -1 when missing
    bool Eof() const;
    bool Bof() const;
    int position() const;  // 0-based row, RecordCount() when past the end
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Move(int row);

    QString ReadText(const QString &field) const;
    QString ReadText(int index) const;
    double ReadNumber(const QString &field) const;
    double ReadNumber(int index) const;
    qint64 ReadInt(const QString &field) const;
    qint64 ReadInt(int index) const;
    bool ReadBool(const QString &field) const;
    bool ReadBool(int index) const;
    QDateTime ReadDate(const QString &field) const;
    QDateTime ReadDate(int index) const;
    bool IsNull(const QString &field) const;
    QVariant ReadValue(int row, int index) const;
    // The cell as text without moving the cursor.
    QString TextAt(int row, int index) const;
    // The rows as the set holds them, for bulk readers (grid fills) that read every cell without
    // a QString per cell; nullptr when the set is closed. Valid until the set changes.
    const ResultTable *rows() const;

    // Writing through the set: only for a set opened on one table (by name or "select ... from T").
    void AddNew();
    void WriteText(const QString &field, const QString &value);
    void WriteNumber(const QString &field, double value);
    void WriteInt(const QString &field, qint64 value);
    void WriteBool(const QString &field, bool value);
    void WriteDate(const QString &field, const QDateTime &value);
    // Inserts the new row or updates the current one (by 编号). False on failure. A new row
    // becomes the current one, read back with its 编号 and the table's defaults.
    bool Update();
    // Deletes the current row (by 编号); the next MoveNext reaches the row that followed it.
    bool Delete();

private:
    DbConnection *connection_ = nullptr;
    std::unique_ptr<RecordSetData> data_;
};
