#include "clinical/experience_formula.h"

#include "core/rights.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kHerbalKind = u"中药处方"_s;

bool Exists(DbConnection &connection, const QString &sql, const QVariantList &params) {
    RecordSet rs;
    rs.Bind(connection);
    return rs.Open(sql, params) && rs.RecordCount() > 0;
}

bool ValidLine(const FormulaLine &line) {
    return line.drugId > 0 && std::isfinite(line.quantity) && line.quantity > 0 && line.times >= 1;
}

} // namespace

QString ExperienceFormulaKind(DbConnection &connection, qint64 formulaId) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 类别 from YD_Jyf where 编号=?"_s, {formulaId}) || rs.RecordCount() == 0) return {};
    return rs.ReadText(0);
}

double ExperienceFormulaPrice(DbConnection &connection, qint64 formulaId, bool *ok) {
    RecordSet rs;
    rs.Bind(connection);
    const bool opened = rs.Open(
        u"select sum((case when a.拆包='是' and b.拆包量>0 then a.数量/b.拆包量 when a.拆包='是' then 0 "
        "else a.数量 end)*(case when a.次数>0 then a.次数 else 1 end)*b.售价) "
        "from YD_JyfMx a,YD_Yp b where a.对应ID=? and b.编号=a.药品ID"_s,
        {formulaId});
    if (ok) *ok = opened;
    // The 13 digits of every amount the windows show.
    return opened ? ToNumber(ToText(rs.ReadNumber(0))) : 0;
}

qint64 SaveFormulaLine(DbConnection &connection, qint64 formulaId, qint64 lineId, const FormulaLine &line,
                       bool syncUsage) {
    if (formulaId <= 0 || lineId < 0 || !ValidLine(line)) return 0;
    Transaction tx(connection);
    if (!tx.ok() || !Exists(connection, u"select 编号 from YD_Jyf where 编号=?"_s, {formulaId}) ||
        !Exists(connection, u"select 编号 from YD_Yp where 编号=?"_s, {line.drugId}))
        return 0;
    qint64 id = lineId;
    if (lineId == 0) {
        if (!connection.Execute(u"insert into YD_JyfMx(对应ID,药品ID,用法用量,拆包,数量,次数,处方显示) "
                                "values(?,?,?,?,?,?,?)"_s,
                                {formulaId, line.drugId, line.usage, line.split, line.quantity, line.times,
                                 line.show}))
            return 0;
        id = connection.lastInsertId(u"YD_JyfMx"_s);
    } else if (!connection.Execute(u"update YD_JyfMx set 药品ID=?,用法用量=?,拆包=?,数量=?,次数=?,处方显示=? "
                                   "where 编号=? and 对应ID=?"_s,
                                   {line.drugId, line.usage, line.split, line.quantity, line.times, line.show,
                                    lineId, formulaId}) ||
               connection.changes() != 1) {
        return 0;
    }
    if (id <= 0) return 0;
    if (syncUsage &&
        !connection.Execute(u"update YD_Yp set 用法用量=? where 编号=?"_s, {line.usage, line.drugId}))
        return 0;
    if (!WriteOperationLog(u"经验方-更新数据"_s, connection) ||
        !WriteOperationLog(u"操作方经验方药明细"_s, connection) || !tx.commit())
        return 0;
    return id;
}

bool DeleteFormulaLine(DbConnection &connection, qint64 formulaId, qint64 lineId) {
    if (formulaId <= 0 || lineId <= 0) return false;
    Transaction tx(connection);
    return tx.ok() &&
           connection.Execute(u"delete from YD_JyfMx where 编号=? and 对应ID=?"_s, {lineId, formulaId}) &&
           connection.changes() == 1 && WriteOperationLog(u"经验方-删除数据"_s, connection) && tx.commit();
}

ClassicFormula ReadClassicFormula(DbConnection &connection, qint64 classicId) {
    ClassicFormula formula;
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 方名,功效 from YD_Cf where 编号=?"_s, {classicId}) || rs.RecordCount() == 0)
        return formula;
    formula.found = true;
    formula.name = rs.ReadText(u"方名"_s);
    formula.effect = rs.ReadText(u"功效"_s);
    if (!rs.Open(u"select 药名,数量,单位 from YD_Cfmx where 对应ID=? order by 编号"_s, {classicId})) return formula;
    formula.herbs.reserve(size_t(rs.RecordCount()));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        formula.herbs.push_back({rs.ReadText(u"药名"_s), rs.ReadNumber(u"数量"_s), rs.ReadText(u"单位"_s)});
    return formula;
}

ClassicFormulaImport ImportClassicFormula(DbConnection &connection, qint64 classicId, const QString &diagnosis,
                                          const QString &symptom) {
    ClassicFormulaImport result;
    Transaction tx(connection);
    if (!tx.ok()) {
        result.error = connection.lastError();
        return result;
    }
    RecordSet herbs, drug;
    herbs.Bind(connection);
    drug.Bind(connection);
    if (!herbs.Open(u"select 药名,数量 from YD_Cfmx where 对应ID=? order by 编号"_s, {classicId})) {
        result.error = connection.lastError();
        return result;
    }
    struct Herb {
        qint64 drugId;
        double quantity;
    };
    std::vector<Herb> lines;
    lines.reserve(size_t(herbs.RecordCount()));
    for (herbs.MoveFirst(); !herbs.Eof(); herbs.MoveNext()) {
        const QString name = herbs.ReadText(u"药名"_s);
        // The clinic's own drug of that name: the reference table's 药品ID need not be one.
        if (!drug.Open(u"select 编号 from YD_Yp where 药品名称=? order by 编号"_s + connection.dialect().limit(1),
                       {name})) {
            result.error = connection.lastError();
            return result;
        }
        if (drug.RecordCount() == 0)
            result.missing << name;
        else
            lines.push_back({drug.ReadInt(0), herbs.ReadNumber(u"数量"_s)});
    }
    if (!result.missing.isEmpty()) {
        result.status = ClassicFormulaImport::MissingDrugs;
        return result;
    }
    if (!connection.Execute(u"insert into YD_Jyf(诊断名称,简拼,类别,症状) values(?,?,?,?)"_s,
                            {diagnosis, PinyinInitials(diagnosis), kHerbalKind, symptom})) {
        result.error = connection.lastError();
        return result;
    }
    const qint64 id = connection.lastInsertId(u"YD_Jyf"_s);
    for (const Herb &line : lines) {
        if (!connection.Execute(u"insert into YD_JyfMx(对应ID,药品ID,数量,拆包,次数,处方显示) "
                                "values(?,?,?,'是',1,'是')"_s,
                                {id, line.drugId, line.quantity})) {
            result.error = connection.lastError();
            return result;
        }
    }
    if (id <= 0 || !tx.commit()) {
        result.error = connection.lastError();
        return result;
    }
    result.status = ClassicFormulaImport::Imported;
    result.formulaId = id;
    return result;
}
