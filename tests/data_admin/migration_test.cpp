// 数据迁升: the case's SQLite file moved to databases of its own on the throwaway PostgreSQL.
#include "data_admin/data_admin_fixture.h"

#include "admin/migration.h"
#include "admin/migration_window.h"
#include "core/cipher.h"
#include "core/config.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/ini.h"

#include <QCheckBox>
#include <QDir>
#include <cmath>
#include <libpq-fe.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each case has the SQLite file of the base fixture as its source, read through conn, and makes
// its own target databases on the server. admin_ stays connected to the maintenance database for
// the length of a case, because PostgreSQL cannot drop a database from a session that is connected
// to it.
class MigrationTest : public DataAdminTest {
  protected:
    void SetUp() override {
        DataAdminTest::SetUp();
        // GTEST_SKIP and ASSERT return only from the function they stand in, so a skip or failure
        // in the base SetUp has to be asked for here. GoogleTest still calls TearDown after a
        // skip, which then finds databases_ empty.
        if (IsSkipped() || HasFatalFailure()) return;
        const QByteArray conninfo = qgetenv("CLINIC_TEST_PG");
        if (conninfo.isEmpty()) GTEST_SKIP() << "CLINIC_TEST_PG is not set: the migration needs a server";
        PQconninfoOption *options = PQconninfoParse(conninfo.constData(), nullptr);
        ASSERT_NE(options, nullptr);
        QString host, port;
        // The array ends with an entry whose keyword is null. An option that the string does not
        // give has a null val and is passed over.
        for (PQconninfoOption *o = options; o->keyword; ++o) {
            if (!o->val) continue;
            const QByteArray key(o->keyword);
            if (key == "host")
                host = QString::fromUtf8(o->val);
            else if (key == "port")
                port = QString::fromUtf8(o->val);
            else if (key == "user")
                server_.user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(options);
        // The port travels inside the host text: localhost with port 5433 becomes localhost:5433,
        // and without a port the host stands alone.
        server_.host = port.isEmpty() ? host : host + u':' + port;
        server_.password = u"secret"_s; // the test cluster trusts its local users
        ASSERT_TRUE(admin_.OpenPostgres({server_.host, u"postgres"_s, server_.user, {}}));
    }
    void TearDown() override {
        for (const QString &name : std::as_const(databases_)) {
            QString quoted = name;
            quoted.replace(u'"', u"\"\""_s);
            // A name is listed before its database is made, so the database may not exist. The
            // force option ends sessions still connected to it, which would otherwise make the
            // drop fail.
            admin_.Execute(u"drop database if exists \""_s + quoted + u"\" with (force)"_s);
        }
        admin_.Close();
        DataAdminTest::TearDown();
    }
    // A name for a database of this case; dropped at the end.
    QString newName(const QString &stem = u"clinic_mig"_s) {
        // Process 4711 gets clinic_mig_4711_1, then clinic_mig_4711_2. The process id keeps
        // parallel test runs apart, the counter the databases of one case.
        const QString name = stem + u'_' + QString::number(getpid()) + u'_' + QString::number(++counter_);
        databases_ << name;
        return name;
    }
    MigrationLogin login(const QString &database) const {
        MigrationLogin l = server_;
        l.database = database;
        return l;
    }
    // A new empty database, connected.
    void emptyTarget(DbConnection &target, MigrationLogin *used = nullptr) {
        const MigrationLogin l = login(newName());
        QString reason;
        // ASSERT needs a function that returns void, which is why the login goes back through
        // used. newName has already listed the name, so TearDown drops the database even when a
        // later check fails.
        ASSERT_TRUE(CreateServerDatabase(target, l, &reason)) << reason.toStdString();
        if (used) *used = l;
    }
    bool migrate(DbConnection &target, const MigrationLogin &l, QString *reason) {
        return CreateServerTables(target, reason) &&
               FinishMigration(dbSettings().accessPath, target, l, ConfigPath(), reason);
    }
    QStringList serverTables(DbConnection &target) {
        RecordSet list;
        list.Bind(target);
        EXPECT_TRUE(list.Open(u"select table_name from information_schema.tables where table_schema='public' "
                              u"order by 1"_s));
        QStringList names;
        for (; !list.Eof(); list.MoveNext())
            names << list.ReadText(0);
        return names;
    }
    // Rows in ids' order, each cell in a form both databases give alike for its column's type.
    static std::vector<QStringList> Rows(DbConnection &connection, const SchemaTable &table) {
        RecordSet rows;
        rows.Bind(connection);
        QStringList names;
        for (const SchemaColumn &c : table.columns)
            names << c.name;
        // The columns are named in catalogue order instead of taken with a star, so cell c belongs
        // to table.columns[c] on both databases even if their physical order differs.
        EXPECT_TRUE(
            rows.Open(u"select "_s + names.join(u',') + u" from "_s + table.name + u" order by 编号"_s));
        std::vector<QStringList> out;
        for (int r = 0; r < rows.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table.columns.size(); ++c) {
                const QVariant v = rows.ReadValue(r, c);
                // A null becomes NULL without a type letter, while the text NULL becomes tNULL and
                // an empty text a lone t, so the three cannot be confused.
                if (v.isNull()) {
                    cells << u"NULL"_s;
                    continue;
                }
                switch (table.columns[c].type) {
                case ColumnType::Integer: cells << u"i"_s + QString::number(v.toLongLong()); break;
                // Seventeen significant digits are enough to tell two different doubles apart: 0.1
                // + 0.2 gives r0.30000000000000004, not r0.3.
                case ColumnType::Real: cells << u"r"_s + QString::number(v.toDouble(), 'g', 17); break;
                case ColumnType::Boolean: cells << (v.toBool() ? u"true"_s : u"false"_s); break;
                default: cells << u"t"_s + v.toString(); break;
                }
            }
            out.push_back(cells);
        }
        return out;
    }
    // Rows in every table, with ids that skip (deleted rows), hard texts and exact reals.
    void seed() {
        // The rows are committed together at the end. A failed ASSERT returns before the commit,
        // and the guard's destructor then undoes the seeding.
        Transaction tx(conn);
        for (const SchemaTable &table : SchemaTables())
            for (int i = 0; i < 4; ++i)
                addRow(table.name);
        // Where a table holds ids 1 to 4, this removes 2 and leaves 1, 3 and 4. A copy that
        // numbered the rows afresh would give 1, 2, 3 and differ from the source.
        for (const SchemaTable &table : SchemaTables())
            ASSERT_TRUE(conn.Execute(u"delete from "_s + table.name +
                                     u" where 编号 in (select min(编号)+1 from "_s + table.name + u")"_s));
        // The price is 0.30000000000000004 as a double and the cost needs an exponent, so a copy
        // through rounded decimal text would show. The name holds both kinds of quote.
        ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,用法用量,售价,进价,拆包量) values(?,?,?,?,?)"_s,
                                 {hardName, longText, 0.1 + 0.2, 1e-7, 12}));
        ASSERT_TRUE(
            conn.Execute(u"insert into YD_Zd(患者ID,就诊时间,医嘱) values(3,'2023-07-01 08:05:09',?)"_s,
                         {u"多喝水\t早睡\n\\忌辛辣"_s}));
        // The balance is 1 * 250.75 - 1 * 30.5 = 220.25. The first case expects this very total,
        // so the rows from addRow must contribute nothing to it.
        ASSERT_TRUE(conn.Execute(u"insert into _Funding(增减,实收,收支余额) values(1,250.75,250.75),(-1,30.5,220.25)"_s));
        ASSERT_TRUE(tx.commit());
    }
    const QString hardName = u"O'Neil \"甘草\" 片"_s;
    // 200 characters but 400 bytes in UTF-8, as 药 takes three; a cut in either unit would shorten
    // the text.
    const QString longText = QString(100, u'药') + QString(100, u'x');

    MigrationLogin server_;
    DbConnection admin_;
    QStringList databases_;
    int counter_ = 0;
};

// Goes the whole way through the window: log in and create the database, create the tables, write
// the data. Success at one step enables the button of the next. Dtype is still 0 after the login
// and 1 at the end. The target is then read through a connection apart from the window's.
TEST_P(MigrationTest, TheFourStepsMoveEveryRowWithItsIdAndThenSwitchConfigIni) {
    seed();
    // A typed name is one identifier, whatever it holds.
    const QString name = newName(u"Clinic \"东院\"; drop database postgres"_s);
    MigrationWindow window;
    ASSERT_FALSE(window.alreadyConfigured());
    EXPECT_FALSE(window.ui().按钮_创建表->isEnabled());
    EXPECT_FALSE(window.ui().按钮_写数据->isEnabled());
    window.ui().编辑框_服务器地址->setText(server_.host);
    window.ui().编辑框_用户名->setText(server_.user);
    window.ui().编辑框_服务器密码->setText(server_.password);
    window.ui().编辑框_数据库名->setText(name);
    window.ui().选择框1->setChecked(true);
    window.ui().按钮_登录服务器->click();
    ASSERT_EQ(ui.lastMessage(), u"PostgreSQL 连接成功！"_s);
    EXPECT_FALSE(window.ui().按钮_登录服务器->isEnabled());
    ASSERT_TRUE(window.ui().按钮_创建表->isEnabled());
    EXPECT_EQ(systemValue(u"Dtype"_s), u"0"_s);

    window.ui().按钮_创建表->click();
    ASSERT_EQ(ui.lastMessage(), u"创建成功，请去迁移数据。"_s);
    ASSERT_TRUE(window.ui().按钮_写数据->isEnabled());
    // A finished migration ends the program, so the click runs inside endsProgram and the test can
    // go on to its checks.
    EXPECT_TRUE(ui.endsProgram([&] { window.ui().按钮_写数据->click(); }));
    ASSERT_EQ(ui.lastMessage(), u"迁移数据完成！"_s);

    EXPECT_EQ(systemValue(u"Dtype"_s), u"1"_s);
    EXPECT_EQ(systemValue(u"install"_s), u"Yes"_s);
    const QString key = ConfigKey();
    EXPECT_EQ(DecipherConfigValue(systemValue(u"Db_host"_s), key), server_.host);
    EXPECT_EQ(DecipherConfigValue(systemValue(u"Db_user"_s), key), server_.user);
    EXPECT_EQ(DecipherConfigValue(systemValue(u"Db_name"_s), key), name);
    EXPECT_EQ(DecipherConfigValue(systemValue(u"Db_pass"_s), key), server_.password);
    EXPECT_FALSE(folder.read(u"Config.ini"_s).contains("secret"));

    DbConnection target;
    ASSERT_TRUE(target.OpenPostgres({server_.host, name, server_.user, {}}));
    RecordSet exact;
    exact.Bind(admin_);
    // The name is a bound value here and is compared as plain text. Had its quotes or semicolon
    // been taken as SQL, no database of exactly this name would exist and the count would be 0.
    ASSERT_TRUE(exact.Open(u"select count(*) from pg_database where datname=?"_s, {name}));
    EXPECT_EQ(exact.ReadInt(0), 1);
    // Every table, the yes/no flags of the shipped module definitions among them.
    for (const SchemaTable &table : SchemaTables()) {
        SCOPED_TRACE(table.name.toStdString());
        const auto expected = Rows(conn, table);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Rows(target, table), expected);
        // The next row follows the copied ones.
        const qint64 highest = qint64(number(u"select max(编号) from "_s + table.name));
        // If the copied ids end at 4, the new row must get 5. Inserting explicit ids does not move
        // a PostgreSQL sequence on, so one left at its start would hand out 1 and meet a copied
        // row.
        ASSERT_TRUE(target.Execute(u"insert into "_s + table.name + u" default values"_s));
        EXPECT_EQ(target.lastInsertId(table.name), highest + 1);
    }
    RecordSet drug;
    drug.Bind(target);
    ASSERT_TRUE(drug.Open(u"select 用法用量,售价 from YD_Yp where 药品名称=?"_s, {hardName}));
    ASSERT_EQ(drug.RecordCount(), 1);
    EXPECT_EQ(drug.ReadText(0), longText);
    EXPECT_EQ(drug.ReadText(0).size(), 200);
    EXPECT_EQ(drug.ReadNumber(1), 0.1 + 0.2);
    // The indexes of the schema came along, the unique login name among them.
    RecordSet index;
    index.Bind(target);
    for (const QString &name : {u"ix_zdypmx_pending"_s, u"ux_admin_name"_s}) {
        ASSERT_TRUE(index.Open(u"select count(*) from pg_indexes where indexname=?"_s, {name}));
        EXPECT_EQ(index.ReadInt(0), 1) << qPrintable(name);
    }
    ASSERT_TRUE(index.Open(u"select 名称 from _Admin order by 编号"_s));
    ASSERT_GT(index.RecordCount(), 0);
    const QString account = index.ReadText(0);
    index.Close();
    EXPECT_FALSE(target.Execute(u"insert into _Admin(名称) values(?)"_s, {account})) << "a second account of one name";
    // The server's own upkeep, built from the copied rows: its ledger total is their sum.
    EXPECT_TRUE(SchemaUpkeepPresent(target));
    RecordSet total;
    total.Bind(target);
    // The difference shows that total and rows agree; the fixed 220.25 below is needed as well,
    // since the two could also agree on a wrong amount.
    ASSERT_TRUE(total.Open(u"select (select 余额 from _FundingTotal where 编号=1) - (select sum(实收*增减) from _Funding)"_s));
    EXPECT_NEAR(total.ReadNumber(0), 0, 1e-9);
    ASSERT_TRUE(total.Open(u"select 余额 from _FundingTotal where 编号=1"_s));
    EXPECT_DOUBLE_EQ(total.ReadNumber(0), 220.25);
}

// SQLite can keep text in a column declared as a number, so the file may hold values the server's
// columns would not take. The migration goes by the catalogue's type: empty text becomes null,
// padding around a number is dropped, and a whole real such as 12.0 fits an integer column.
TEST_P(MigrationTest, ValuesAreConvertedByTheirColumnType) {
    ASSERT_TRUE(
        conn.Execute(u"insert into YD_Yp(编号,药品名称,售价,进价,拆包量) values(100,'a','',' 3.5 ',12.0)"_s));
    ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(编号,药品名称,售价,拆包量) values(101,'b',7,'')"_s));
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(编号,就诊时间) values(100,'')"_s));
    // 是 becomes true, 否 false, and 2 counts as true. The query below packs the three flags into
    // one number: 1 * 100 + 0 * 10 + 1 = 101.
    ASSERT_TRUE(
        conn.Execute(u"insert into _Component(编号,必填,组件显示,报表显示) values(900,'是','否',2)"_s));
    ASSERT_TRUE(conn.Execute(u"insert into _Component(编号,必填,组件显示,报表显示) values(901,'',0,1)"_s));
    DbConnection target;
    MigrationLogin l;
    emptyTarget(target, &l);
    QString reason;
    ASSERT_TRUE(migrate(target, l, &reason)) << reason.toStdString();
    struct Case {
        QString sql;
        QString expected;
    };
    const std::vector<Case> cases = {
        {u"select 售价 is null from YD_Yp where 编号=100"_s, u"1"_s},
        {u"select 进价 from YD_Yp where 编号=100"_s, u"3.5"_s},
        {u"select 拆包量 from YD_Yp where 编号=100"_s, u"12"_s},
        {u"select 售价 from YD_Yp where 编号=101"_s, u"7"_s},
        {u"select 拆包量 is null from YD_Yp where 编号=101"_s, u"1"_s},
        {u"select 就诊时间 is null from YD_Zd where 编号=100"_s, u"1"_s},
        {u"select cast(必填 as integer)*100+cast(组件显示 as integer)*10+cast(报表显示 as integer) from "
         u"_Component "
         u"where 编号=900"_s,
         u"101"_s},
        {u"select 必填 is null and not 组件显示 and 报表显示 from _Component where 编号=901"_s, u"1"_s},
    };
    RecordSet read;
    read.Bind(target);
    for (const Case &c : cases) {
        ASSERT_TRUE(read.Open(c.sql)) << c.sql.toStdString();
        const QVariant v = read.ReadValue(0, 0);
        EXPECT_EQ(v.typeId() == QMetaType::Bool ? QString::number(v.toBool() ? 1 : 0) : read.ReadText(0),
                  c.expected)
            << c.sql.toStdString();
    }
}

// Each run meets one bad value. The reason must name the table, the row id and the column, so that
// the value can be found in the file; for the unreadable date only the table is required. After
// the refusal the target holds no tables and Config.ini has the same bytes as before.
TEST_P(MigrationTest, AValueThatCannotBeConvertedStopsTheMigrationAndIsNamed) {
    struct Case {
        const char *name;
        QString insert;
        QStringList mentioned;
    };
    const std::vector<Case> cases = {
        {"text in a number column",
         u"insert into YD_Yp(编号,售价) values(77,'十元')"_s,
         {u"YD_Yp"_s, u"77"_s, u"售价"_s}},
        {"a fraction in a whole-number column",
         u"insert into YD_Yp(编号,拆包量) values(78,2.5)"_s,
         {u"YD_Yp"_s, u"78"_s, u"拆包量"_s}},
        {"a word in a yes/no column",
         u"insert into _Component(编号,必填) values(979,'也许')"_s,
         {u"_Component"_s, u"979"_s, u"必填"_s}},
        {"a date the server cannot read",
         u"insert into YD_Zd(编号,就诊时间) values(80,'去年夏天')"_s,
         {u"YD_Zd"_s}},
        {"a number in a date column",
         u"insert into YD_Zd(编号,就诊时间) values(81,20230701)"_s,
         {u"YD_Zd"_s, u"81"_s, u"就诊时间"_s}},
    };
    const QByteArray configBefore = folder.read(u"Config.ini"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(conn.Execute(c.insert));
        const qint64 bad = conn.lastInsertId(InsertTable(c.insert));
        DbConnection target;
        MigrationLogin l;
        emptyTarget(target, &l);
        QString reason;
        EXPECT_FALSE(migrate(target, l, &reason));
        for (const QString &word : c.mentioned)
            EXPECT_TRUE(reason.contains(word)) << reason.toStdString();
        EXPECT_EQ(serverTables(target), QStringList());
        EXPECT_EQ(folder.read(u"Config.ini"_s), configBefore);
        // Takes the bad row out again, or the next case could stop at it instead of at its own.
        ASSERT_TRUE(conn.Execute(u"delete from "_s + InsertTable(c.insert) + u" where 编号=?"_s, {bad}));
    }
}

// The hook makes one chosen step fail, and the migration must undo what it did. At
// MigrationCommitted and MigrationConfig the server has already committed the rows, as the
// killed-run case shows with its committed flag. A rollback is not enough there: the tables have
// to be removed again.
TEST_P(MigrationTest, AFailureAtAnyStepLeavesDtypeZeroAndTheServerAsItWas) {
    seed();
    const QByteArray configBefore = folder.read(u"Config.ini"_s);
    const int tables = int(SchemaTables().size());
    struct Stop {
        DataStep step;
        int detail;
    };
    // For MigrationTable the detail counts the tables: with 40 of them the stops are at 1, 20 and
    // 40. The other steps are met with detail 0.
    const std::vector<Stop> stops = {
        {DataStep::MigrationTable, 1},      {DataStep::MigrationTable, tables / 2},
        {DataStep::MigrationTable, tables}, {DataStep::MigrationCopied, 0},
        {DataStep::MigrationCommitted, 0},  {DataStep::MigrationConfig, 0}};
    DbConnection target;
    MigrationLogin l;
    emptyTarget(target, &l);
    for (const Stop &stop : stops) {
        SCOPED_TRACE(int(stop.step) * 100 + stop.detail);
        // The hook returns true to let a step go on and false to fail it. It holds its own copy of
        // stop, so it does not depend on the loop variable.
        SetDataAdminHook(
            [stop](DataStep step, int detail) { return !(step == stop.step && detail == stop.detail); });
        QString reason;
        EXPECT_FALSE(migrate(target, l, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(systemValue(u"Dtype"_s), u"0"_s);
        EXPECT_EQ(folder.read(u"Config.ini"_s), configBefore);
        EXPECT_EQ(serverTables(target), QStringList());
    }
    // Nothing was left in the way: the same database takes the migration afterwards.
    SetDataAdminHook({});
    // The hook had to be cleared first, since it would still fail the last stop of the list.
    QString reason;
    ASSERT_TRUE(migrate(target, l, &reason)) << reason.toStdString();
    EXPECT_EQ(systemValue(u"Dtype"_s), u"1"_s);
    EXPECT_EQ(QDir(folder.path()).entryList({u"Config.ini*"_s}, QDir::Files), QStringList{u"Config.ini"_s});
}

// After one good migration Config.ini is set back by hand, so that the window starts as on an
// unconfigured system. The second attempt gets through the login and must stop at the tables, with
// the rows of the first neither doubled nor removed.
TEST_P(MigrationTest, ASecondMigrationIntoADatabaseThatHoldsTheTablesIsRefused) {
    seed();
    DbConnection target;
    MigrationLogin l;
    emptyTarget(target, &l);
    QString reason;
    ASSERT_TRUE(migrate(target, l, &reason)) << reason.toStdString();
    ASSERT_TRUE(WriteIniValue(ConfigPath(), u"System"_s, u"install"_s, u""_s));
    ASSERT_TRUE(WriteIniValue(ConfigPath(), u"System"_s, u"Dtype"_s, u"0"_s));
    const int drugs = int(number(u"select count(*) from YD_Yp"_s));

    MigrationWindow window;
    window.ui().编辑框_服务器地址->setText(server_.host);
    window.ui().编辑框_用户名->setText(server_.user);
    window.ui().编辑框_服务器密码->setText(server_.password);
    window.ui().编辑框_数据库名->setText(l.database);
    window.ui().按钮_登录服务器->click();
    ASSERT_EQ(ui.lastMessage(), u"PostgreSQL 连接成功！"_s);
    window.ui().按钮_创建表->click();
    EXPECT_TRUE(ui.lastMessage().startsWith(u"创建数据表失败！\r\n目标数据库中已经有本系统的数据表"_s))
        << ui.lastMessage().toStdString();
    EXPECT_FALSE(window.ui().按钮_写数据->isEnabled());
    RecordSet count;
    count.Bind(target);
    ASSERT_TRUE(count.Open(u"select count(*) from YD_Yp"_s));
    EXPECT_EQ(count.ReadInt(0), drugs);
}

// Each row spoils one entry and gets a new window, so no window state carries over. An error must
// leave the login button usable for another try, the next step closed, and Config.ini without a
// host.
TEST_P(MigrationTest, TheLoginStepChecksItsBoxesAndReportsWhatFails) {
    struct Case {
        const char *name;
        QString host, user, password, database;
        bool create;
        QString message;
    };
    const QString h = server_.host, u = server_.user, p = server_.password;
    const std::vector<Case> cases = {
        {"no host", {}, u, p, u"x"_s, false, u"服务器地址不能为空！"_s},
        {"no user", h, {}, p, u"x"_s, false, u"用户名不能为空！"_s},
        {"no password", h, u, {}, u"x"_s, false, u"密码不能为空！"_s},
        {"no database", h, u, p, {}, false, u"数据库名不能为空！"_s},
        {"no such database", h, u, p, u"clinic_no_such_database"_s, false, u"PostgreSQL 登陆参数有误！"_s},
        {"no such server", u"/nonexistent-socket-folder"_s, u, p, u"x"_s, false,
         u"PostgreSQL 登陆参数有误！"_s},
        // A new database needs no name to log in, but cannot be created without one.
        {"new without a name", h, u, p, {}, true, u"创建数据库失败！"_s},
        {"new with a taken name", h, u, p, u"postgres"_s, true, u"创建数据库失败！"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearMessages();
        MigrationWindow window;
        window.ui().编辑框_服务器地址->setText(c.host);
        window.ui().编辑框_用户名->setText(c.user);
        window.ui().编辑框_服务器密码->setText(c.password);
        window.ui().编辑框_数据库名->setText(c.database);
        window.ui().选择框1->setChecked(c.create);
        window.ui().按钮_登录服务器->click();
        ASSERT_FALSE(ui.messages().empty());
        EXPECT_TRUE(ui.lastMessage().startsWith(c.message)) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
        // With the box ticked the server login succeeds first and the creation fails after it, so
        // both messages appear. Unticked, the failure comes without a success message before it.
        EXPECT_EQ(ui.saw(u"PostgreSQL 连接成功！"_s), c.create);
        EXPECT_TRUE(window.ui().按钮_登录服务器->isEnabled());
        EXPECT_FALSE(window.ui().按钮_创建表->isEnabled());
    }
    EXPECT_EQ(systemValue(u"Db_host"_s), QString());
}

// An unknown table and an unknown column are put into the same file, and one message must name
// both. Their data has no place in the target, so the migration refuses instead of leaving it
// behind.
TEST_P(MigrationTest, AFileWithDataTheSchemaDoesNotKnowIsNotMigrated) {
    ASSERT_TRUE(conn.Execute(u"create table 自建表(名称 text)"_s));
    ASSERT_TRUE(conn.Execute(u"alter table YD_Hz add column 微信 text"_s));
    const QString problem = MigrationSourceProblem(dbSettings().accessPath);
    EXPECT_TRUE(problem.contains(u"自建表"_s)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(u"微信"_s)) << problem.toStdString();
    DbConnection target;
    MigrationLogin l;
    emptyTarget(target, &l);
    QString reason;
    // This step is not given the file, so it succeeds. The refusal comes from FinishMigration,
    // with the same text that MigrationSourceProblem gave.
    ASSERT_TRUE(CreateServerTables(target, &reason));
    EXPECT_FALSE(FinishMigration(dbSettings().accessPath, target, l, ConfigPath(), &reason));
    EXPECT_EQ(reason, problem);
    EXPECT_EQ(systemValue(u"Dtype"_s), u"0"_s);
}

TEST_P(MigrationTest, AConfiguredSystemOrAnAccountWithoutAllRightsGetsNoWindow) {
    appSettings().allRights = u"否"_s;
    // The right named after this very item is granted and still does not suffice; allRights has to
    // say yes.
    appSettings().rights = u"数据迁升"_s;
    OpenMigrationWindow();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    appSettings().allRights = u"是"_s;
    ASSERT_TRUE(WriteIniValue(ConfigPath(), u"System"_s, u"install"_s, u"Yes"_s));
    ui.clearMessages();
    OpenMigrationWindow();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"系统已配置！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_TRUE(ui.modalWindows().empty());
}

// A kill leaves no chance to clean up, unlike a reported failure, so the tables made beforehand
// stay in the target. What must hold is that Config.ini and the contents of the clinic's file are
// unchanged, and that the target has either all drug rows or none.
TEST_P(MigrationTest, AKilledMigrationLeavesTheClinicOnItsFileWithConfigIniUnchanged) {
    seed();
    const QByteArray configBefore = folder.read(u"Config.ini"_s);
    const auto before = tableCounts();
    const int tables = int(SchemaTables().size());
    struct Point {
        DataStep step;
        int detail;
        bool committed;
    };
    const std::vector<Point> points = {{DataStep::MigrationTable, 1, false},
                                       {DataStep::MigrationTable, tables / 2, false},
                                       {DataStep::MigrationCopied, 0, false},
                                       {DataStep::MigrationCommitted, 0, true},
                                       {DataStep::MigrationConfig, 0, true}};
    for (const Point &p : points) {
        SCOPED_TRACE(int(p.step) * 100 + p.detail);
        // A fresh database per point, because the tables left by one killed run would be in the
        // way of the next.
        MigrationLogin l = login(newName());
        {
            // This connection closes at the end of the block with the tables already committed;
            // the killed run opens one of its own.
            DbConnection target;
            QString reason;
            ASSERT_TRUE(CreateServerDatabase(target, l, &reason)) << reason.toStdString();
            ASSERT_TRUE(CreateServerTables(target, &reason)) << reason.toStdString();
        }
        const QString file = dbSettings().accessPath;
        const int code = runKilledAt(p.step, p.detail, [&] {
            DbConnection target;
            QString reason;
            return target.OpenPostgres({l.host, l.database, l.user, l.password}) &&
                   FinishMigration(file, target, l, ConfigPath(), &reason);
        });
        ASSERT_EQ(code, kKilled);
        EXPECT_EQ(folder.read(u"Config.ini"_s), configBefore);
        EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
        EXPECT_EQ(tableCounts(), before);
        DbConnection target;
        ASSERT_TRUE(target.OpenPostgres({l.host, l.database, l.user, l.password}));
        RecordSet drugs;
        drugs.Bind(target);
        ASSERT_TRUE(drugs.Open(u"select count(*) from YD_Yp"_s));
        // A server that loses its client in mid-transaction rolls back, so a kill before the
        // commit leaves 0 rows. From MigrationCommitted on, the count equals that of the file.
        EXPECT_EQ(drugs.ReadInt(0), p.committed ? before.at(u"YD_Yp"_s) : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FromTheFile, MigrationTest, ::testing::Values(DbKind::Sqlite), DatabaseName);
