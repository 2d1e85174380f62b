#pragma once
// The 处方笺 preview of a prescription's lines, and the experience formulas: a formula taken
// into a prescription (each drug against a batch that can serve it) and a prescription kept as
// a new formula.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;
class GridControl;

// Column layouts of the grid the preview reads.
enum class PreviewSource {
    FormulaLines =
        0, // 药方明细: 名称 1, 拆包 2, 数量 3, 用法用量 5, 基本单位 9, 拆包单位 10, 规格 12, 处方显示 13
    Prescription = 1, // 高级表格_方药明细: 名称 1, 规格 2, 拆包 3, 数量 5, 小计 8, 用法用量 9, 处方显示 10,
                      // 基本单位 14, 拆包单位 15; its last row is the totals row
};

// Draws the lines of the source grid onto the target as on paper: "Rp." and, for TCM (any kind
// but "西药处方"), the herbs three to a row as "name 数量unit"; for "西药处方" each shown line
// (处方显示 "是") as name and 规格×数量/unit with its usage in a row below. Rows are added when
// the lines need more than the paper's. Returns the drug total (the 小计 of the totals row) for
// the prescription grid, 0 otherwise.
double BuildPrescriptionPreview(const QString &kind, const GridControl &source, GridControl &target,
                                PreviewSource layout);

// The TCM paper: "Rp." in the corner of a 4-column sheet of paperRows rows (widths 40, 110, 110,
// 110), the herb texts three to a row from row 1, each row used 30 high, in 新宋体 (pointSize 0:
// the grid's size). Rows are added when the herbs need more than the paper's.
void DrawHerbSheet(GridControl &target, const QStringList &herbs, int paperRows, int pointSize = 0);

struct FormulaImport {
    bool found = false;   // the formula exists
    QString diagnosis;    // 诊断名称
    QString symptom;      // 症状
    QString kind;         // 类别
    int imported = 0;     // lines written
    bool stopped = false; // the user stopped at a line that could not be served
};

// A formula line that cannot be served: asked with the question text and its title; true skips
// the line, false stops the import (lines already written stay).
using SkipQuestion = std::function<bool(const QString &text, const QString &title)>;

// Writes one prescription line of the visit (0: the operator's pending visit) for each line of
// formula formulaId, against the newest batch of its drug that holds 剂量 × 次数 packages.
FormulaImport ImportExperienceFormula(DbConnection &connection, qint64 formulaId, qint64 visitId,
                                      const QString &operatorName, double compensationPercent,
                                      const QDateTime &time, const SkipQuestion &skip);

// A new YD_Jyf formula (诊断名称, 症状, 类别, 创建人, 简拼 from the diagnosis) with one YD_JyfMx line
// per 处方 line of the visit (for a pending visit, the operator's), in one transaction. Its 编号,
// 0 on failure.
qint64 SaveAsExperienceFormula(DbConnection &connection, const QString &diagnosis, const QString &symptom,
                               const QString &kind, const QString &operatorName, qint64 visitId);
