/*
 * Draws prescription lines onto a grid laid out like a paper prescription, and copies lines
 * between stored formulas and visits. The drawing half reads one of two source grids through a
 * column map, so the same drawing routines serve both layouts. The database half takes a formula
 * into a visit line by line, matching the drug to one stock batch and asking a callback when that
 * fails, and keeps a visit's lines as a new formula. Imported lines stay written one by one, while
 * a new formula is saved whole or not at all.
 */
#include "clinical/prescription_preview.h"

#include "clinical/prescription_save.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/grid/grid_control.h"
#include "platform/text.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace {

// Column numbers of one source grid. The constants below fill it by position and the members are
// all int, so a changed member order would swap columns without a compile error.
struct Columns {
    int name, spec, split, quantity, usage, show, baseUnit, splitUnit;
};

constexpr Columns kFormulaColumns{1, 12, 2, 3, 5, 13, 9, 10};
constexpr Columns kPrescriptionColumns{1, 2, 3, 5, 9, 10, 14, 15};
constexpr int kPrescriptionTotalColumn = 8;

const QString kPaperFont = u"新宋体"_s;

// The paper's frame: "Rp." in the corner, the column widths, the body font.
void StartPaper(GridControl &target, int rows, const std::vector<int> &widths) {
    target.ResetView();
    target.SetFirstRowAsHeader(false);
    target.SetSize(rows, int(widths.size()));
    for (int c = 0; c < int(widths.size()); ++c)
        target.SetColumnWidth(c, widths[size_t(c)]);
    target.SetRowHeight(0, 50);
    QFont corner(ResolveFontFamily(kPaperFont));
    corner.setPointSize(12);
    corner.setBold(true);
    // Only the corner cell gets this font. FinishPaper styles from row 1 down and so leaves it
    // alone.
    target.SetRangeFont(0, 0, 0, 0, corner);
    target.SetCell(0, 0, u"Rp."_s);
}

// Runs last, once the rows exist: it styles up to the current last row, so rows added by EnsureRow
// look like the paper's first ones.
void FinishPaper(GridControl &target, int pointSize = 0) {
    const int last = target.RowCount() - 1;
    const int right = target.ColumnCount() - 1;
    target.SetRangeFont(1, 0, last, right, kPaperFont, pointSize);
    target.SetRangeAlignment(1, 0, last, right, Qt::AlignLeft | Qt::AlignVCenter);
    target.viewport()->update();
}

// Rows beyond the paper's are added one at a time as the lines need them.
void EnsureRow(GridControl &target, int row) {
    // Rows count from 0, so asking for row 20 on a 20-row paper makes it 21 rows.
    if (row >= target.RowCount()) target.SetSize(row + 1, target.ColumnCount());
}

// Only the mark 是 selects the split unit. An empty cell or other text falls back to the base unit.
QString LineUnit(const GridControl &source, int row, const Columns &c) {
    return source.CellText(row, c.split) == u"是"_s ? source.CellText(row, c.splitUnit)
                                                    : source.CellText(row, c.baseUnit);
}

void DrawHerbal(const GridControl &source, GridControl &target, const Columns &c) {
    QStringList herbs;
    for (int r = 1; r < source.RowCount(); ++r) {
        const QString name = source.CellText(r, c.name);
        // Nameless rows are dropped before placing, so they leave no gap among the herbs.
        if (name.isEmpty()) continue;
        herbs << name + u" "_s + ToText(ToNumber(source.CellText(r, c.quantity))) + LineUnit(source, r, c);
    }
    DrawHerbSheet(target, herbs, 16);
}

void DrawWestern(const GridControl &source, GridControl &target, const Columns &c) {
    StartPaper(target, 20, {40, 180, 150});
    // The last row in use. It is raised before a write, so the first drug lands on row 1 below
    // "Rp."; three drugs with usages fill rows 1 to 6.
    int row = 0;
    // Each drug with its usage right below it, as a doctor writes them.
    for (int r = 1; r < source.RowCount(); ++r) {
        const QString name = source.CellText(r, c.name);
        // Tested before the name and the usage, so a hidden line takes its usage with it.
        if (source.CellText(r, c.show) != u"是"_s) continue;
        if (!name.isEmpty()) {
            EnsureRow(target, ++row);
            target.SetCell(row, 1, name);
            // A spec of 0.25g, quantity 2 and unit 盒 read "0.25g×2/盒".
            target.SetCell(row, 2,
                           source.CellText(r, c.spec) + u"×"_s +
                               ToText(ToInt(source.CellText(r, c.quantity))) + u"/"_s +
                               LineUnit(source, r, c));
            target.SetRowHeight(row, 22);
        }
        const QString usage = source.CellText(r, c.usage);
        // Independent of the name test: a shown line without a name still prints its usage.
        if (!usage.isEmpty()) {
            EnsureRow(target, ++row);
            target.SetCell(row, 1, u"  用法："_s + usage);
            target.MergeRange(row, 1, row, 2);
            target.SetRowHeight(row, 22);
        }
    }
    FinishPaper(target);
}

const QString kSkipTail = u"是否跳过该药品？\r\n点击【是】跳过，【否】退出。"_s;

} // namespace

void DrawHerbSheet(GridControl &target, const QStringList &herbs, int paperRows, int pointSize) {
    StartPaper(target, paperRows, {40, 110, 110, 110});
    for (int placed = 0; placed < herbs.size(); ++placed) {
        // Integer division picks the row and the remainder the column: the fifth herb (placed 4)
        // goes to row 2, column 2. Column 0 stays free under the corner.
        const int row = 1 + placed / 3;
        EnsureRow(target, row);
        target.SetCell(row, 1 + placed % 3, herbs[placed]);
        target.SetRowHeight(row, 30);
    }
    FinishPaper(target, pointSize);
}

double BuildPrescriptionPreview(const QString &kind, const GridControl &source, GridControl &target,
                                PreviewSource layout) {
    const Columns &columns = layout == PreviewSource::Prescription ? kPrescriptionColumns : kFormulaColumns;
    if (kind == kWesternPrescription)
        DrawWestern(source, target, columns);
    else
        DrawHerbal(source, target, columns);
    // With fewer than two rows there is no line below the first that could hold a total.
    if (layout != PreviewSource::Prescription || source.RowCount() < 2) return 0;
    return ToNumber(source.CellText(source.RowCount() - 1, kPrescriptionTotalColumn));
}

FormulaImport ImportExperienceFormula(DbConnection &connection, qint64 formulaId, qint64 visitId,
                                      const QString &operatorName, double compensationPercent,
                                      const QDateTime &time, const SkipQuestion &skip) {
    FormulaImport result;
    if (formulaId <= 0) return result;
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 诊断名称,症状,类别 from YD_Jyf where 编号=?"_s, {formulaId}) ||
        rs.RecordCount() == 0)
        return result;
    // Set before the lines are read, so a formula whose lines cannot be read still counts as
    // found, with nothing imported.
    result.found = true;
    result.diagnosis = rs.ReadText(u"诊断名称"_s);
    result.symptom = rs.ReadText(u"症状"_s);
    result.kind = rs.ReadText(u"类别"_s);

    // Reopens the same record set, which is why the header texts were copied into the result
    // first.
    if (!rs.Open(
            u"select a.编号,b.药品名称,a.拆包,a.数量,a.用法用量,a.药品ID,b.单位,b.拆包单位,b.拆包量,a.次数,"
            "a.处方显示 from YD_JyfMx a,YD_Yp b where a.对应ID=? and b.编号=a.药品ID order by a.编号"_s,
            {formulaId}))
        return result;
    RecordSet batches;
    batches.Bind(connection);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QString name = rs.ReadText(u"药品名称"_s);
        const bool split = rs.ReadText(u"拆包"_s) == u"是"_s;
        // A formula written before 次数 existed has none: one dose.
        const int times = std::max<qint64>(1, rs.ReadInt(u"次数"_s));
        const std::optional<double> dose =
            DoseOf(rs.ReadNumber(u"数量"_s), split, rs.ReadNumber(u"拆包量"_s));
        // No dose comes back when the quantity is not positive, or when a split line has no usable
        // package size to divide by.
        if (!dose) {
            if (skip(name + u"的数量或拆包量无效，"_s + kSkipTail, u"提示"_s)) continue;
            result.stopped = true;
            break;
        }
        // What the dispense will take: the doses in packages, as the batch counts its stock.
        const double needed = ToNumber(ToText(*dose * times));
        // One batch must hold the whole amount: 0.25 packages for 4 doses need a batch with at
        // least 1. Stock is not put together from two batches. The order and the limit leave the
        // latest purchase, with the higher 编号 deciding between equal dates.
        const bool found =
            batches.Open(u"select 编号,进价,处方售价 from YD_Spkc where 对应药品ID=? and 库存数量>=? "
                         "order by 购进日期 desc,编号 desc"_s +
                             connection.dialect().limit(1),
                         {rs.ReadInt(u"药品ID"_s), needed}) &&
            batches.RecordCount() > 0;
        if (!found) {
            // Closed before the question, so no batch result stays open while the user decides.
            batches.Close();
            if (skip(name + u"库存不足或缺货，"_s + kSkipTail, u"库存不足"_s)) continue;
            result.stopped = true;
            break;
        }
        PrescriptionLine line;
        line.drugId = rs.ReadInt(u"药品ID"_s);
        line.batchId = batches.ReadInt(u"编号"_s);
        line.usage = rs.ReadText(u"用法用量"_s);
        line.split = split ? u"是"_s : u"否"_s;
        line.unit = split ? rs.ReadText(u"拆包单位"_s) : rs.ReadText(u"单位"_s);
        // The quantity stays in the unit the formula was written in, while the dose beside it is
        // in packages. Charging and stock work from the dose.
        line.quantity = rs.ReadNumber(u"数量"_s);
        line.dose = *dose;
        line.times = times;
        line.price = batches.ReadNumber(u"处方售价"_s);
        line.cost = batches.ReadNumber(u"进价"_s);
        line.show = rs.ReadText(u"处方显示"_s);
        batches.Close();
        // Only lines that got an id are counted; a refused one does not end the loop.
        if (AddPrescriptionLine(connection, visitId, operatorName, line, compensationPercent, time) > 0)
            ++result.imported;
    }
    return result;
}

qint64 SaveAsExperienceFormula(DbConnection &connection, const QString &diagnosis, const QString &symptom,
                               const QString &kind, const QString &operatorName, qint64 visitId) {
    // 0 is valid here and means the operator's pending lines; only negative ids are refused.
    if (visitId < 0) return 0;
    // The early returns below leave without a commit, so a formula header never remains without
    // its lines.
    Transaction tx(connection);
    if (!tx.ok()) return 0;
    // 简拼 too: the formula list's quick search finds a formula by it.
    if (!connection.Execute(u"insert into YD_Jyf(诊断名称,症状,类别,创建人,简拼) values(?,?,?,?,?)"_s,
                            {diagnosis, symptom, kind, operatorName, PinyinInitials(diagnosis)}))
        return 0;
    const qint64 id = connection.lastInsertId(u"YD_Jyf"_s);
    if (id <= 0) return 0;
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(
            u"select 药品ID,数量,用法用量,拆包,次数,处方显示 from YD_Zdypmx where 对应ID=? and 类别='处方' "
            "and (对应ID<>0 or 医师=?) order by 编号"_s,
            {visitId, operatorName}))
        return 0;
    // A visit without 处方 lines passes through here and still yields a formula, with a header only.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (!connection.Execute(u"insert into YD_JyfMx(药品ID,数量,用法用量,拆包,次数,处方显示,对应ID) "
                                "values(?,?,?,?,?,?,?)"_s,
                                {rs.ReadInt(u"药品ID"_s), rs.ReadNumber(u"数量"_s),
                                 rs.ReadText(u"用法用量"_s), rs.ReadText(u"拆包"_s), rs.ReadInt(u"次数"_s),
                                 rs.ReadText(u"处方显示"_s), id}))
            return 0;
    }
    // The reader is closed before the commit, and the id is handed out only once the commit has
    // succeeded.
    rs.Close();
    return tx.commit() ? id : 0;
}
