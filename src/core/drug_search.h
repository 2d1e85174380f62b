#pragma once
// The drug search of the windows that pick a stock batch as the user types (零售, 诊断开方):
// the batches in stock whose 药品名称 or 简拼 holds the typed text, letter case aside, one row per
// batch, oldest batch first; or the batches of a scanned barcode.
//
// The rows are those of the condition the windows have always used ("包含" on b.药品名称 or
// b.简拼 through BuildQueryCondition, b.库存数量>0, order by b.编号). An index made for the
// purpose first narrows the batches to look at (SQLite: the FTS5 trigram table _DrugSearch;
// PostgreSQL: the GIN index of drug_search_grams, see data/schema/*_upkeep.sql); that
// condition then decides. When the text is in too many batches to narrow, the grid reads the
// list a part at a time, in 编号 order, and reads the next part when the user scrolls to it;
// its totals row follows the last part. Without the index (a database the upkeep could not be
// installed in) every batch is read, as before.

#include "platform/db/record_set.h"

#include <QList>
#include <QString>
#include <optional>

class DbConnection;
class GridControl;

// What the window's list shows: the select list (YD_Yp a, YD_Spkc b), and the grid's layout
// lists of FillGridFromSql.
struct DrugSearchList {
    QString select;  // "select b.编号,... from YD_Yp a,YD_Spkc b"
    QString widths;
    QString kinds;
    QString sums;
};

// Typing (or a scanner's digits) waits this long for the next character before a window searches.
constexpr int kDrugSearchPauseMs = 150;

class DrugSearch {
public:
    DrugSearch(DbConnection &connection, GridControl &grid, DrugSearchList list);

    // The batches whose name or 简拼 holds the text; an empty text lists nothing.
    void searchName(const QString &text);
    // The batches whose 条码 is the text.
    void searchBarcode(const QString &text);
    // The next part of a list read a part at a time; false when the whole list is in the grid.
    bool fetchMore();
    bool complete() const { return complete_; }
    // The list in the grid is no longer this search's (the grid shows something else now).
    void forget();

    // The batch ids the index gives for the text (a superset of the rows), or nothing when it
    // cannot narrow them: no index, or more than candidateLimit() batches. For tests.
    std::optional<QList<qint64>> candidates(const QString &text);
    // Tests make the limits small to reach both ways with a few rows.
    static void setLimits(int candidateLimit, int pageRows);
    static int candidateLimit();
    static int pageRows();

private:
    QString condition(const QString &text) const;
    bool hasIndex();
    void fillFirstPart();

    DbConnection &connection_;
    GridControl &grid_;
    DrugSearchList list_;
    RecordSet rs_;
    int indexState_ = -1;  // -1 not looked at yet, 0 missing, 1 there
    bool termsReady_ = false;
    // The list being read a part at a time.
    QString where_;
    qint64 last_ = 0;
    bool complete_ = true;
};
