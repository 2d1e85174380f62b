#include "core/drug_search.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "platform/db/db_connection.h"
#include "platform/grid/grid_control.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Up to this many batches the index's ids are looked at one by one; a text in more of them is
// common enough that reading the batches in order finds a screenful at once.
int gCandidateLimit = 1000;
// A part of a long list: a few screenfuls of the search grid.
int gPageRows = 50;

// A letter outside ASCII that has another case: the trigram index folds such letters its own
// way, so a short text holding one is not looked up by the index's pieces.
bool HasNonAsciiCase(const QList<uint> &characters) {
    for (const uint c : characters)
        if (c >= 0x80 && (QChar::isUpper(c) || QChar::isLower(c) || QChar::isTitleCase(c))) return true;
    return false;
}

// Every three characters of the text, each a quoted FTS5 string, all of them required.
QString TrigramQuery(const QList<uint> &characters) {
    QStringList parts;
    QSet<QString> seen;
    for (qsizetype i = 0; i + 3 <= characters.size(); ++i) {
        QString piece = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + i), 3);
        if (seen.contains(piece)) continue;
        seen.insert(piece);
        parts << u'"' + piece.replace(u'"', u"\"\""_s) + u'"';
    }
    return parts.join(u" AND "_s);
}

}  // namespace

DrugSearch::DrugSearch(DbConnection &connection, GridControl &grid, DrugSearchList list)
    : connection_(connection), grid_(grid), list_(std::move(list)) {
    rs_.Bind(connection_);
}

void DrugSearch::setLimits(int candidateLimit, int pageRows) {
    gCandidateLimit = std::max(1, candidateLimit);
    gPageRows = std::max(1, pageRows);
}

int DrugSearch::candidateLimit() { return gCandidateLimit; }
int DrugSearch::pageRows() { return gPageRows; }

QString DrugSearch::condition(const QString &text) const {
    const SqlDialect &dialect = connection_.dialect();
    return BuildQueryCondition({}, u"b.药品名称"_s, u"包含"_s, text, TextValue, dialect)
           + BuildQueryCondition(u"or"_s, u"b.简拼"_s, u"包含"_s, text, TextValue, dialect);
}

bool DrugSearch::hasIndex() {
    if (indexState_ < 0) {
        RecordSet rs;
        rs.Bind(connection_);
        // SQLite's index is kept by triggers: without all three it would miss batches.
        const QString sql = connection_.kind() == DbKind::Sqlite
                                ? u"select (select count(*) from sqlite_master where type='table' and name='_DrugSearch')"
                                  u" + (select count(*) from sqlite_master where type='trigger' and name in "
                                  u"('tr_drug_search_insert','tr_drug_search_update','tr_drug_search_delete'))"_s
                                : u"select 4 where to_regclass('ix_spkc_search') is not null"_s;
        indexState_ = rs.Open(sql) && rs.RecordCount() == 1 && rs.ReadInt(0) == 4 ? 1 : 0;
    }
    return indexState_ == 1;
}

std::optional<QList<qint64>> DrugSearch::candidates(const QString &text) {
    if (text.isEmpty() || !hasIndex()) return std::nullopt;
    const QList<uint> characters = text.toUcs4();
    RecordSet rs;
    rs.Bind(connection_);
    bool opened = false;
    if (connection_.kind() == DbKind::Postgres) {
        opened = rs.Open(u"select 编号 from YD_Spkc where (drug_search_grams(药品名称) || drug_search_grams(简拼)) "
                         "@> drug_search_grams(?) limit ?"_s,
                         {text, gCandidateLimit + 1});
    } else if (characters.size() >= 3) {
        opened = rs.Open(u"select rowid from _DrugSearch where _DrugSearch match ? limit ?"_s,
                         {TrigramQuery(characters), gCandidateLimit + 1});
    } else if (!HasNonAsciiCase(characters)) {
        // One or two characters begin the indexed pieces that hold them (each text ends in two
        // padding characters); the pieces are kept in lower case.
        if (!termsReady_)
            termsReady_ = connection_.Execute(
                u"create virtual table if not exists temp._DrugSearchTerms using fts5vocab(main, _DrugSearch, 'instance')"_s);
        const QString folded = text.toLower();
        const char32_t highest[] = {0x10FFFF, 0x10FFFF};
        opened = termsReady_
                 && rs.Open(u"select distinct doc from temp._DrugSearchTerms where term>=? and term<=? limit ?"_s,
                            {folded, folded + QString::fromUcs4(highest, 2), gCandidateLimit + 1});
    }
    if (!opened || rs.RecordCount() > gCandidateLimit) return std::nullopt;
    QList<qint64> ids;
    ids.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ids << rs.ReadInt(0);
    return ids;
}

void DrugSearch::forget() {
    where_.clear();
    complete_ = true;
}

void DrugSearch::searchName(const QString &text) {
    forget();
    if (text.isEmpty()) return;
    const QString contains = u"("_s + condition(text) + u") and b.库存数量>0 and a.编号=b.对应药品ID"_s;
    if (const std::optional<QList<qint64>> ids = candidates(text)) {
        QStringList numbers;
        numbers.reserve(ids->size());
        for (const qint64 id : *ids) numbers << QString::number(id);
        const QString among = numbers.isEmpty() ? u"1=0"_s : u"b.编号 in ("_s + numbers.join(u',') + u')';
        FillGridFromSql(rs_, list_.select + u" where "_s + among + u" and "_s + contains + u" order by b.编号"_s,
                        grid_, list_.widths, list_.kinds, list_.sums, {});
        return;
    }
    where_ = contains;
    last_ = 0;
    complete_ = false;
    fillFirstPart();
}

void DrugSearch::searchBarcode(const QString &text) {
    forget();
    if (text.isEmpty()) return;
    FillGridFromSql(rs_,
                    list_.select + u" where "_s
                        + BuildQueryCondition({}, u"b.条码"_s, u"等于"_s, text, TextValue, connection_.dialect())
                        + u" and b.库存数量>0 and a.编号=b.对应药品ID order by b.编号"_s,
                    grid_, list_.widths, list_.kinds, list_.sums, {});
}

void DrugSearch::fillFirstPart() {
    const QString sql = list_.select + u" where "_s + where_ + u" and b.编号>? order by b.编号"_s
                        + connection_.dialect().limit(gPageRows);
    const bool opened = rs_.Open(sql, {last_});
    const int count = opened ? rs_.RecordCount() : 0;
    complete_ = count < gPageRows;
    if (count > 0) {
        rs_.Move(count - 1);
        last_ = rs_.ReadInt(0);
    }
    FillGridFromRecordSet(rs_, grid_, list_.widths, list_.kinds, complete_ ? list_.sums : QString(), {});
}

bool DrugSearch::fetchMore() {
    if (complete_ || where_.isEmpty()) return false;
    const QString sql = list_.select + u" where "_s + where_ + u" and b.编号>? order by b.编号"_s
                        + connection_.dialect().limit(gPageRows);
    if (!rs_.Open(sql, {last_})) {
        complete_ = true;
        return false;
    }
    const int count = rs_.RecordCount();
    if (count > 0) {
        rs_.Move(count - 1);
        last_ = rs_.ReadInt(0);
    }
    AppendGridFromRecordSet(rs_, grid_);
    if (count < gPageRows) {
        complete_ = true;
        AppendGridTotalsRow(grid_, list_.sums);
    }
    return !complete_;
}
