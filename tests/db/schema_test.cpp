// The shipped schema as the databases see it: every table, column, type and index, the seed
// rows, the shipped file, and the one schema change the program makes itself.

#include "support/database_test.h"

#include "core/db_routines.h"
#include "platform/db/schema_catalogue.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The tables as the clinic's data needs them. Every table starts with its AutoNumber 编号.
// Types: t text, i integer, r real, d date-time, b yes/no.
const char *const kExpectedTables[] = {
    "YD_Yp: 药品名称 t, 规格 t, 单位 t, 产地 t, 条码 t, 简拼 t, 售价 r, 进价 r, 拆包量 i, 拆包单位 t, "
    "拆包单价 r, 补偿 t, 用法用量 t, 费别 t, 类别 t",
    "YD_Hz: 卡号 t, 姓名 t, 姓名简拼 t, 性别 t, 年龄 t, 出生日期 t, 医疗证号 t, 身份证号 t, 住址 t, 联系方式 t, "
    "婚姻状况 t, 民族 t, 文化 t, 职业 t, 既往史 t",
    "YD_Zd: 患者ID i, 就诊时间 d, 诊断名称 t, 症状 t, 处方类别 t, 药品金额 r, 服务金额 r, 收费合计 r, 补偿金额 r, "
    "医师 t, 科室 t, 医嘱 t, 收费 t, 收费标记 t, 取药标记 t, 司药 t",
    "YD_Zdypmx: 对应ID i, 药品ID i, 库存ID i, 单价 r, 进价 r, 数量 r, 剂量 r, 次数 i, 补偿比例 r, 用法用量 t, "
    "拆包 t, 单位 t, 日期 d, 类别 t, 医师 t, 处方显示 t, 增减 i",
    "YD_Zdfwmx: 对应ID i, 名称 t, 单价 r, 次数 r, 补偿比例 r, 日期 d, 医师 t, 增减 i",
    "YD_Fwsf: 名称 t, 单价 r, 补偿比例 r",
    "YD_Spkc: 对应ID i, 对应药品ID i, 药品名称 t, 简拼 t, 条码 t, 进价 r, 零售售价 r, 处方售价 r, 优惠售价 r, "
    "购进数量 r, 库存数量 r, 生产日期 d, 购进日期 d, 到期日期 d, 质量状况 t, 批号 t, 仓库 t, 客户名称 t, 类别 t, "
    "操作员 t",
    "YD_Jhrk: 供应商 t, 购进日期 d, 票据编号 t, 经手人 t, 应付金额 r, 实付金额 r, 付款方式 t, 备注 t, 类别 t, 仓库 t",
    "YD_Jyf: 诊断名称 t, 症状 t, 类别 t, 创建人 t, 简拼 t, 自定价格 r",
    "YD_JyfMx: 对应ID i, 药品ID i, 数量 r, 用法用量 t, 拆包 t, 次数 i, 处方显示 t",
    "YD_Cf: 方名 t, 功效 t, 方名简拼 t, 分类 t, 出处 t, 组成 t, 剂型 t, 用法 t, 主治 t, 备注 t",
    "YD_Cfmx: 对应ID i, 药名 t, 药品ID i, 数量 r, 单位 t",
    "YD_Yd: 药名 t, 拼音 t, 类别 t, 性味 t, 归经 t, 来源 t, 毒性 t, 功能主治 t, 用法用量 t, 炮制 t, 规格 t, "
    "贮藏 t, 产地 t, 注意事项 t",
    "_Funding: 对应ID i, 对应表名 t, 增减 i, 收支 t, 科目 t, 应收 r, 实收 r, 付款人 t, 收款人 t, 付款方式 t, "
    "时间 d, 备注 t, 收支余额 r",
    "_Parameter: 名称 t, 父节点 i, 显示 t, 排序 i",
    "_Admin: 名称 t, 密码 t, 姓名 t, 科室 t, 权限 t, 全部权限 t",
    "_Recording: 时间 d, 操作员 t, 操作项目 t",
    "_Attachment: 附件名称 t, 文件类型 t, 备注 t, 对应ID i, 对应表名 t",
    "_Module: 窗口标题 t, 模块标题 t, 数据库表名 t, 操作组件 t, 快捷检索 t",
    "_Component: 对应模块ID i, 对应数据库字段 t, 字段数据类型 t, 组件标签标题 t, 备注说明 t, 标签宽度 i, "
    "组件宽度 i, 下拉框参数 t, 组件类型 t, 传入数据 t, 必填 b, 组件显示 b, 报表显示 b, 排序 i, 表列宽 i",
    "_Temp: val1 i, val2 r, val3 r, val4 r, txt1 t",
};

// Indexes the windows' filters and joins rely on: table, then its columns in order.
const char *const kExpectedIndexes[] = {
    "YD_Zdypmx: 对应ID, 类别, 医师", "YD_Zdypmx: 库存ID", "YD_Zdypmx: 药品ID", "YD_Zdypmx: 日期",
    "YD_Zdfwmx: 对应ID, 医师", "YD_Zdfwmx: 日期", "YD_Zd: 患者ID", "YD_Zd: 就诊时间", "YD_Zd: 处方类别",
    "YD_Spkc: 对应ID, 类别, 操作员", "YD_Spkc: 对应药品ID", "YD_Spkc: 到期日期", "YD_Jhrk: 购进日期",
    "YD_JyfMx: 对应ID", "YD_Cfmx: 对应ID", "_Funding: 对应表名, 对应ID", "_Funding: 时间",
    "_Parameter: 父节点, 排序", "_Parameter: 名称", "_Recording: 时间", "_Attachment: 对应ID",
    "_Temp: txt1", "_Component: 对应模块ID", "YD_Yp: 药品名称", "YD_Yp: 条码", "YD_Hz: 姓名",
};

// Brings the type names of both databases down to the letters of kExpectedTables, so one list
// serves both. SQLite reports the type as the create statement spells it, PostgreSQL in its long
// form: "DATETIME" and "timestamp without time zone" both become d.
QString TypeCode(const QString &declared) {
    const QString t = declared.toLower();
    if (t == u"text"_s) return u"t"_s;
    if (t == u"integer"_s || t == u"int"_s) return u"i"_s;
    if (t == u"real"_s || t == u"double precision"_s) return u"r"_s;
    if (t == u"datetime"_s || t == u"timestamp without time zone"_s) return u"d"_s;
    if (t == u"boolean"_s) return u"b"_s;
    // A type outside the list keeps its name behind a question mark, "varchar" giving "?varchar",
    // so it equals no expected entry and the failure message shows what was found.
    return u"?"_s + declared;
}

// "Table: a x, b y" as the list "编号 id, a x, b y" in lower case for comparing.
QPair<QString, QStringList> ExpectedTable(const char *line) {
    const QString text = QString::fromUtf8(line);
    const qsizetype colon = text.indexOf(u':');
    // kExpectedTables leaves the id column out, so it is put in front here, in the same "编号 id"
    // form ActualTables gives a key column.
    QStringList columns{u"编号 id"_s};
    // "_Temp: val1 i, val2 r" gives the key "_temp" and the list "编号 id", "val1 i", "val2 r".
    // Trimming takes off the space after the colon and after each comma.
    for (const QString &column : text.mid(colon + 1).split(u','))
        columns << column.trimmed().toLower();
    return {text.left(colon).toLower(), columns};
}

// The tables the database keeps up to date by itself (the upkeep): not the clinic's data.
bool IsUpkeepTable(const QString &name) {
    // The pattern is anchored at both ends, so a clinic table whose name merely contains one of
    // these words still counts. The optional suffix takes in the companion tables SQLite keeps for
    // a full-text table under its name. Case is ignored because PostgreSQL reports folded names.
    static const QRegularExpression upkeep(u"^_(fundingtotal|fundingchange|drugsearch(_\\w+)?)$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return upkeep.match(name).hasMatch();
}

// The tables of a database, each as "column type" in column order, names in lower case.
QMap<QString, QStringList> ActualTables(DbKind kind, RecordSet &rs) {
    // QMap sorts its keys, so the order in which a database lists its tables does not matter when
    // the keys are compared; the column order within a table does.
    QMap<QString, QStringList> tables;
    if (kind == DbKind::Sqlite) {
        // sqlite_sequence is the table SQLite creates itself to keep the AUTOINCREMENT counters,
        // so it is not part of the schema.
        EXPECT_TRUE(rs.Open(u"select name from sqlite_master where type='table' and name<>'sqlite_sequence'"_s));
        QStringList names;
        // The names are gathered before the columns are read because the same record set is opened
        // again for each table, which would end a walk still in progress.
        for (; !rs.Eof(); rs.MoveNext())
            if (!IsUpkeepTable(rs.ReadText(u"name"_s))) names << rs.ReadText(u"name"_s);
        for (const QString &name : names) {
            EXPECT_TRUE(rs.Open(u"select name, type, pk from pragma_table_info(?) order by cid"_s, {name}));
            QStringList columns;
            // pk is 0 for an ordinary column and the position within the primary key otherwise, so
            // a key column is written as "id" in place of its declared type.
            for (; !rs.Eof(); rs.MoveNext())
                columns << rs.ReadText(u"name"_s).toLower() + u' '
                               + (rs.ReadInt(u"pk"_s) ? u"id"_s : TypeCode(rs.ReadText(u"type"_s)));
            tables.insert(name.toLower(), columns);
        }
        EXPECT_TRUE(rs.Open(u"select sql from sqlite_master where name='YD_Zd'"_s));
        EXPECT_TRUE(rs.ReadText(u"sql"_s).contains(u"AUTOINCREMENT"_s));
    } else {
        EXPECT_TRUE(rs.Open(
            u"select table_name, column_name, data_type, is_identity, datetime_precision from information_schema.columns "
            "where table_schema='public' order by table_name, ordinal_position"_s));
        for (; !rs.Eof(); rs.MoveNext()) {
            if (IsUpkeepTable(rs.ReadText(u"table_name"_s))) continue;
            QString type = rs.ReadText(u"is_identity"_s) == u"YES"_s ? u"id"_s : TypeCode(rs.ReadText(u"data_type"_s));
            // Precision 0 means whole seconds. PostgreSQL's plain timestamp has 6 digits, which
            // becomes "d with fractions" here and so fails the comparison with the expected "d".
            if (type == u"d"_s && rs.ReadInt(u"datetime_precision"_s) != 0) type = u"d with fractions"_s;
            // The first column of a table creates its list and the later ones are appended; the
            // order by ordinal_position above makes that the column order.
            tables[rs.ReadText(u"table_name"_s).toLower()]
                << rs.ReadText(u"column_name"_s).toLower() + u' ' + type;
        }
    }
    rs.Close();
    return tables;
}

// Every index as "table: a, b" in lower case.
QSet<QString> ActualIndexes(DbKind kind, RecordSet &rs) {
    // Indexes are known by table and columns, not by name, so two indexes over the same columns
    // become one entry of the set.
    QSet<QString> indexes;
    if (kind == DbKind::Sqlite) {
        EXPECT_TRUE(rs.Open(u"select m.tbl_name as t, m.name as i, group_concat(c.name, ', ') as cols from "
                            "sqlite_master m, pragma_index_info(m.name) c where m.type='index' "
                            "group by m.tbl_name, m.name"_s));
        for (; !rs.Eof(); rs.MoveNext())
            indexes << (rs.ReadText(u"t"_s) + u": "_s + rs.ReadText(u"cols"_s)).toLower();
    } else {
        EXPECT_TRUE(rs.Open(u"select tablename, indexdef from pg_indexes where schemaname='public'"_s));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString def = rs.ReadText(u"indexdef"_s);
            // PostgreSQL gives the whole create statement, so the columns are cut from its last
            // parentheses: an indexdef ending in "USING btree (a, b)" leaves "a, b".
            const qsizetype open = def.lastIndexOf(u'(');
            QString columns = def.mid(open + 1, def.lastIndexOf(u')') - open - 1);
            columns.remove(u'"');  // pg_indexes quotes names that are not plain ASCII
            indexes << (rs.ReadText(u"tablename"_s) + u": "_s + columns).toLower();
        }
    }
    rs.Close();
    return indexes;
}

}  // namespace

// Adds nothing to DatabaseTest but a suite name of its own, under which the tests are run for each
// database; conn, rs, ui and kind() come from the base.
class SchemaTest : public DatabaseTest {};

TEST_P(SchemaTest, TheDatabaseHasExactlyTheTablesColumnsAndTypesOfTheSchema) {
    const QMap<QString, QStringList> actual = ActualTables(kind(), rs);
    QMap<QString, QStringList> expected;
    for (const char *line : kExpectedTables) {
        const auto [table, columns] = ExpectedTable(line);
        expected.insert(table, columns);
    }
    // Comparing the whole key lists finds a table too many as well as one missing; the loop below
    // then only has to look at the columns.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // value() gives an empty list for a table that is not there, so a missing table fails here
        // too instead of being added to the map.
        EXPECT_EQ(actual.value(it.key()), it.value());
    }
}

TEST_P(SchemaTest, TheCatalogueMatchesTheDatabase) {
    // The catalogue maps PostgreSQL's folded names back; it must know every column.
    const QMap<QString, QStringList> actual = ActualTables(kind(), rs);
    // The loop below walks the catalogue only. The equal count is what reveals a table the
    // database has and the catalogue lacks.
    ASSERT_EQ(SchemaTables().size(), actual.size());
    for (const SchemaTable &table : SchemaTables()) {
        QStringList names;
        for (const SchemaColumn &column : table.columns) names << column.name.toLower();
        QStringList actualNames;
        // ActualTables gives "售价 r"; the part before the first space is the name, since the
        // catalogue is compared by names and order, not types.
        for (const QString &column : actual.value(table.name.toLower())) actualNames << column.section(u' ', 0, 0);
        EXPECT_EQ(names, actualNames) << table.name.toStdString();
    }
}

// Looks in one direction only: further indexes, such as those of the primary keys, are allowed.
// The order of the columns within an index counts, because the joined text is compared.
TEST_P(SchemaTest, TheIndexesOfTheFiltersArePresent) {
    const QSet<QString> actual = ActualIndexes(kind(), rs);
    for (const char *index : kExpectedIndexes)
        EXPECT_TRUE(actual.contains(QString::fromUtf8(index).toLower())) << index;
}

TEST_P(SchemaTest, TheEmptyDatabaseHoldsWhatAClinicNeedsOnItsFirstDay) {
    ASSERT_TRUE(rs.Open(u"select * from _Admin"_s));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"admin"_s);
    EXPECT_EQ(rs.ReadText(u"全部权限"_s), u"是"_s);
    EXPECT_EQ(rs.ReadText(u"密码"_s), QString());  // the first login asks for one
    rs.Close();
    // 父节点=0 marks the head of a list, so a value inside some list that has the same text is not
    // counted. Exactly one head is wanted: none means a missing list, two a doubled one.
    for (const QString &list : {u"付款方式"_s, u"供应商"_s, u"仓库"_s, u"收支科目"_s, u"诊断"_s, u"症状"_s,
                               u"医嘱"_s, u"用法用量"_s, u"科室"_s, u"单位"_s, u"费别"_s, u"类别"_s})
        EXPECT_EQ(countRows(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {list}), 1)
            << list.toStdString();
    // Joins _Parameter to itself, r being the head of the list and c its values, with 编号 deciding
    // between equal 排序. The check inside is an EXPECT because ASSERT returns without a value,
    // which a lambda returning a list cannot do.
    const auto items = [this](const QString &list) {
        QStringList names;
        EXPECT_TRUE(rs.Open(u"select c.名称 from _Parameter c, _Parameter r where r.名称=? and r.父节点=0 "
                            "and c.父节点=r.编号 order by c.排序, c.编号"_s,
                            {list}));
        for (; !rs.Eof(); rs.MoveNext()) names << rs.ReadText(u"名称"_s);
        rs.Close();
        return names;
    };
    EXPECT_EQ(items(u"付款方式"_s), (QStringList{u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行卡"_s}));
    // The payment methods above must match exactly and in order; of the units only these eight are
    // required, and others may stand beside them.
    const QStringList units = items(u"单位"_s);
    for (const QString &unit : {u"盒"_s, u"瓶"_s, u"片"_s, u"粒"_s, u"克"_s, u"千克"_s, u"袋"_s, u"支"_s})
        EXPECT_TRUE(units.contains(unit)) << unit.toStdString();
    // The walk-in customer, the counters' payer until another is chosen.
    ASSERT_TRUE(rs.Open(u"select 姓名, 姓名简拼 from YD_Hz"_s));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.ReadText(u"姓名"_s), u"散客"_s);
    EXPECT_EQ(rs.ReadText(u"姓名简拼"_s), u"sk"_s);
    rs.Close();
    // The tables that fill up through daily work must start without a single row.
    for (const QString &table : {u"YD_Yp"_s, u"YD_Zd"_s, u"YD_Zdypmx"_s, u"_Funding"_s, u"_Recording"_s})
        EXPECT_EQ(countRows(u"select * from "_s + table), 0) << table.toStdString();
}

TEST_P(SchemaTest, TwoAccountsCannotShareALoginName) {
    EXPECT_FALSE(conn.Execute(u"insert into _Admin(名称, 姓名) values('admin', '甲')"_s));
    // A free name goes in with the same statement, which shows that the insert above was refused
    // for its name and not for its form.
    EXPECT_TRUE(conn.Execute(u"insert into _Admin(名称, 姓名) values('zhang', '张')"_s));
    // Renaming an account to a taken name must be refused as well as adding one.
    EXPECT_FALSE(conn.Execute(u"update _Admin set 名称='admin' where 名称='zhang'"_s));
    EXPECT_EQ(countRows(u"select 编号 from _Admin where 名称='admin'"_s), 1);
}

TEST_P(SchemaTest, RowsAddedWithoutTheirLinksAndSignsGetZero) {
    // Each insert names a single column, so what is read back from the others comes from the
    // defaults of the schema.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(医师) values('甲')"_s));
    ASSERT_TRUE(conn.Execute(u"insert into _Funding(收支) values('收入')"_s));
    ASSERT_TRUE(conn.Execute(u"insert into _Parameter(名称) values('测试值')"_s));
    ASSERT_TRUE(rs.Open(u"select 对应ID, 增减, 单价 from YD_Zdypmx"_s));
    EXPECT_FALSE(rs.IsNull(u"对应ID"_s));
    EXPECT_FALSE(rs.IsNull(u"增减"_s));
    EXPECT_FALSE(rs.IsNull(u"单价"_s));
    ASSERT_TRUE(rs.Open(u"select 对应ID, 增减, 应收, 实收, 收支余额 from _Funding"_s));
    // A NULL here would make products such as 实收*增减 NULL, and sum() would then silently leave the
    // row out.
    for (int i = 0; i < rs.FieldCount(); ++i) EXPECT_EQ(rs.ReadText(i), u"0"_s) << rs.FieldName(i).toStdString();
    ASSERT_TRUE(rs.Open(u"select 父节点, 排序, 显示 from _Parameter where 名称='测试值'"_s));
    EXPECT_EQ(rs.ReadText(u"父节点"_s), u"0"_s);
    EXPECT_EQ(rs.ReadText(u"排序"_s), u"0"_s);
    EXPECT_EQ(rs.ReadText(u"显示"_s), u"是"_s);
}

TEST_P(SchemaTest, RowsAddedAfterSeedRowsWithTheirOwnIdsGetNewIds) {
    // The module rows ship with fixed 编号; a module added later must not collide with them.
    ASSERT_TRUE(rs.Open(u"select max(编号) as m from _Module"_s));
    const qint64 highest = rs.ReadInt(u"m"_s);
    // Makes sure the seed rows really occupy ids above 1; otherwise a counter starting from 1
    // could pass the check below.
    ASSERT_GT(highest, 1);
    rs.Close();
    ASSERT_TRUE(conn.Execute(u"insert into _Module(窗口标题) values('新模块')"_s));
    // Inserting rows with explicit ids does not move a PostgreSQL identity counter forward, so the
    // schema has to set it past them itself. A counter left at its start would give an id at or
    // below the highest.
    EXPECT_GT(conn.lastInsertId(u"_Module"_s), highest);
    ASSERT_TRUE(conn.Execute(u"insert into _Component(对应模块ID) values(?)"_s, {highest}));
    ASSERT_TRUE(conn.Execute(u"insert into _Parameter(名称) values('新值')"_s));
}

TEST_P(SchemaTest, UpgradeAddsAMissingCountColumnOnceAndKeepsTheRows) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,医师) values(5,'甲')"_s));
    ASSERT_TRUE(conn.Execute(u"insert into YD_JyfMx(对应ID) values(6)"_s));
    ASSERT_TRUE(conn.Execute(u"alter table YD_Zdypmx drop column 次数"_s));
    ASSERT_TRUE(conn.Execute(u"alter table YD_JyfMx drop column 次数"_s));
    // Proves the column is really gone. If the drop had done nothing, the checks after the upgrade
    // would pass without it.
    ASSERT_FALSE(conn.Execute(u"select 次数 from YD_Zdypmx"_s));

    UpgradeSchema(conn);
    ASSERT_TRUE(rs.Open(u"select 对应ID, 医师, 次数 from YD_Zdypmx"_s));
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 5);
    EXPECT_EQ(rs.ReadText(u"医师"_s), u"甲"_s);
    // The row from before the upgrade keeps its values and has NULL in the new column: the upgrade
    // fills in no count for old rows.
    EXPECT_TRUE(rs.IsNull(u"次数"_s));
    ASSERT_TRUE(rs.Open(u"select 对应ID, 次数 from YD_JyfMx"_s));
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 6);
    EXPECT_TRUE(conn.Execute(u"update YD_JyfMx set 次数=2"_s));

    const QMap<QString, QStringList> before = ActualTables(kind(), rs);
    // Only the presence of the column is checked, since a column added later stands at the end of
    // the table and not at its place in kExpectedTables.
    EXPECT_TRUE(before.value(u"yd_zdypmx"_s).contains(u"次数 i"_s));
    UpgradeSchema(conn);
    EXPECT_EQ(ActualTables(kind(), rs), before);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(SchemaTest, UpgradeGivesAnOlderDatabaseTheIndexesOfThePeriodColumnsOnce) {
    // The columns of the four indexes in the form ActualIndexes returns; the loop below drops the
    // same four by name.
    const QStringList dated = {u"yd_zdypmx: 日期"_s, u"yd_zdfwmx: 日期"_s, u"_funding: 时间"_s, u"_temp: txt1"_s};
    for (const QString &index : {u"ix_zdypmx_date"_s, u"ix_zdfwmx_date"_s, u"ix_funding_time"_s, u"ix_temp_operator"_s})
        ASSERT_TRUE(conn.Execute(u"drop index "_s + index));
    for (const QString &index : dated) ASSERT_FALSE(ActualIndexes(kind(), rs).contains(index)) << index.toStdString();
    // An older database's index in the stock view's order, which slows that list down.
    ASSERT_TRUE(conn.Execute(u"create index ix_spkc_stock on YD_Spkc (库存数量, 编号)"_s));

    UpgradeSchema(conn);
    const QSet<QString> upgraded = ActualIndexes(kind(), rs);
    for (const QString &index : dated) EXPECT_TRUE(upgraded.contains(index)) << index.toStdString();
    EXPECT_FALSE(upgraded.contains(u"yd_spkc: 库存数量, 编号"_s));
    UpgradeSchema(conn);
    // The second run must leave the set as the first one made it: nothing missing, nothing new,
    // and the dropped stock index not back.
    EXPECT_EQ(ActualIndexes(kind(), rs), upgraded);
    EXPECT_TRUE(ui.messages().empty());
}

// A database made before the upkeep, whose rows an older program wrote: the upgrade builds the
// ledger's total and the search index from them, once.
TEST_P(SchemaTest, UpgradeBuildsTheUpkeepOfAnOlderDatabaseFromItsRows) {
    // The new database must have the upkeep to begin with, so that the false after the drops is
    // known to come from them.
    EXPECT_TRUE(SchemaUpkeepPresent(conn));
    // The order matters: triggers and indexes go before the functions they use, which PostgreSQL
    // will not drop while something depends on them, and triggers go before the tables they
    // maintain.
    const QStringList older =
        isPostgres() ? QStringList{u"drop trigger tr_funding_total on _Funding"_s, u"drop table _FundingTotal"_s,
                                   u"drop table _FundingChange"_s, u"drop function funding_total()"_s,
                                   u"drop function funding_total_change()"_s, u"drop index ix_spkc_search"_s,
                                   u"drop function drug_search_grams(text)"_s, u"drop index ix_spkc_in_stock"_s}
                     : QStringList{u"drop trigger tr_funding_total_insert"_s, u"drop trigger tr_funding_total_update"_s,
                                   u"drop trigger tr_funding_total_delete"_s, u"drop table _FundingTotal"_s,
                                   u"drop trigger tr_drug_search_insert"_s, u"drop trigger tr_drug_search_update"_s,
                                   u"drop trigger tr_drug_search_delete"_s, u"drop table _DrugSearch"_s,
                                   u"drop index ix_spkc_in_stock"_s};
    for (const QString &sql : older) ASSERT_TRUE(conn.Execute(sql)) << sql.toStdString();
    EXPECT_FALSE(SchemaUpkeepPresent(conn));
    // Written while no trigger exists, so the total can only come from the upgrade reading the
    // rows: 100 - 30.25 + 0.1 = 69.85.
    ASSERT_TRUE(conn.Execute(u"insert into _Funding(增减,实收) values(1,100),(-1,30.25),(1,0.1)"_s));
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,简拼,库存数量) values('阿莫西林胶囊','amxljn',5)"_s));

    UpgradeSchema(conn);
    EXPECT_TRUE(SchemaUpkeepPresent(conn));
    EXPECT_EQ(number(u"select 余额 from _FundingTotal where 编号=1"_s), number(u"select sum(实收*增减) from _Funding"_s));
    // Each database is asked in its own way for a piece from the middle of 阿莫西林胶囊, so the row is
    // found only if the index holds parts of names and not just whole ones.
    const QString found =
        isPostgres() ? u"select 编号 from YD_Spkc where (drug_search_grams(药品名称) || drug_search_grams(简拼)) "
                       u"@> drug_search_grams('西林')"_s
                     : uR"(select rowid from _DrugSearch where _DrugSearch match '"西林胶"')"_s;
    EXPECT_EQ(countRows(found), 1);
    const QSet<QString> indexes = ActualIndexes(kind(), rs);
    UpgradeSchema(conn);
    EXPECT_EQ(ActualIndexes(kind(), rs), indexes);
    // Had the second upgrade added the rows to the total again, it would now be 139.7.
    EXPECT_EQ(number(u"select 余额 from _FundingTotal where 编号=1"_s), 69.85);
    EXPECT_TRUE(ui.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, SchemaTest, AllDatabases(), DatabaseName);

// The file the build ships as the empty database.
TEST(ShippedDatabaseTest, IsReadableByOwnerAndGroupOnlyAndHoldsTheSchema) {
    const QByteArray build = qgetenv("CLINIC_BUILD_DIR");
    // The path of the shipped file is known only through this variable, so a run by hand skips the
    // test instead of failing it.
    if (build.isEmpty()) GTEST_SKIP() << "run through ctest (CLINIC_BUILD_DIR) to check the shipped file";
    const QString path = QString::fromLocal8Bit(build) + u"/schema/data.db"_s;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << "not built: " << path.toStdString();
    // st_mode also carries the file type; the mask leaves the nine permission bits. 0600 lets the
    // owner read and write, 0640 also lets the group read, and a bit for others fails the test.
    const int mode = int(st.st_mode & 0777);
    EXPECT_TRUE(mode == 0600 || mode == 0640) << std::oct << mode;

    // Declared before the record set bound to it, so it is destroyed after it.
    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccess(path));
    RecordSet rs;
    rs.Bind(connection);
    // Only the number of tables is compared here; ActualTables itself also checks for
    // AUTOINCREMENT.
    EXPECT_EQ(ActualTables(DbKind::Sqlite, rs).size(), qsizetype(std::size(kExpectedTables)));
    ASSERT_TRUE(rs.Open(u"select 名称 from _Admin"_s));
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"admin"_s);
}
