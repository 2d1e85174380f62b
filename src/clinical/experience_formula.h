#pragma once
// The formula libraries without their windows: the lines of one experience formula (YD_JyfMx)
// written, changed and deleted as 药方明细 does it, and a classic formula (YD_Cf with its
// YD_Cfmx herbs) copied into a new experience formula as 中医名方 imports it. Each change is
// one transaction with its operation log.

#include <QString>
#include <QStringList>
#include <vector>

class DbConnection;

// One line of an experience formula as 药方明细 enters it.
struct FormulaLine {
    qint64 drugId = 0;                    // 药品ID, a YD_Yp 编号
    QString usage;                        // 用法用量
    QString split = QStringLiteral("否"); // 拆包
    double quantity = 0;                  // 数量
    int times = 1;                        // 次数
    QString show = QStringLiteral("是"); // 处方显示
};

// The experience formula's 类别 ("西药处方" or "中药处方"); empty when there is no such formula.
QString ExperienceFormulaKind(DbConnection &connection, qint64 formulaId);

// What a formula costs at the dictionary's 售价, by the amount of every prescription line:
// 剂量 × 次数 × 售价, 剂量 = 数量 / 拆包量 for a split package (a split line of a drug without
// 拆包量 counts nothing), a line without 次数 one dose.
double ExperienceFormulaPrice(DbConnection &connection, qint64 formulaId, bool *ok = nullptr);

// Adds (lineId 0) or changes line lineId of formula formulaId, with 同步 also the drug's
// 用法用量 in the dictionary, and logs "经验方-更新数据" and "操作方经验方药明细". A change only
// reaches a line of that formula; a drug that does not exist, a quantity that is not a positive
// number or a count below 1 is refused. The line's 编号, 0 when nothing was written.
qint64 SaveFormulaLine(DbConnection &connection, qint64 formulaId, qint64 lineId, const FormulaLine &line,
                       bool syncUsage);

// Deletes line lineId of formula formulaId and logs "经验方-删除数据". False when the formula has
// no such line or a statement failed.
bool DeleteFormulaLine(DbConnection &connection, qint64 formulaId, qint64 lineId);

// One herb of a classic formula, in 编号 order.
struct ClassicHerb {
    QString name;        // 药名
    double quantity = 0; // 数量
    QString unit;        // 单位
};

struct ClassicFormula {
    bool found = false;
    QString name;   // 方名
    QString effect; // 功效
    std::vector<ClassicHerb> herbs;
};

ClassicFormula ReadClassicFormula(DbConnection &connection, qint64 classicId);

struct ClassicFormulaImport {
    enum Status { Imported, MissingDrugs, Failed };
    Status status = Failed;
    QStringList missing;     // MissingDrugs: every 药名 the dictionary lacks, in the formula's order
    qint64 formulaId = 0;    // Imported: the new YD_Jyf 编号
    QString error;           // Failed: the database's reason
};

// A new experience formula of kind "中药处方" (诊断名称 = diagnosis with its 简拼, 症状 = symptom)
// with one line per herb: the dictionary drug of that 药品名称 (the first when several share it),
// the herb's 数量, 拆包 "是", 次数 1, 处方显示 "是". Nothing is written while one herb is missing
// from the dictionary. One transaction.
ClassicFormulaImport ImportClassicFormula(DbConnection &connection, qint64 classicId, const QString &diagnosis,
                                          const QString &symptom);
