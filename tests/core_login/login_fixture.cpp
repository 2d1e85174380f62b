#include "login_fixture.h"

#include "core/password_hash.h"
#include "platform/db/schema_catalogue.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

const QString &LoginFixture::Hash123() {
    static const QString hash = HashPassword(u"123"_s);
    return hash;
}

void LoginFixture::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.productTitle = u"岚溪中西医诊所处方系统"_s;
    app.versionText = u"1.2.3"_s;
    app.versionInfo.productName = u"岚溪中西医诊所处方系统"_s;
    app.rightsCheck = 1;
    ui.setNow(fixedNow());
}

void LoginFixture::TearDown() {
    appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

int LoginFixture::addAccount(const QString &name, const QString &storedPassword, const QString &rights,
                             const QString &allRights, const QString &person, const QString &department) {
    EXPECT_TRUE(conn.Execute(u"insert into _Admin(名称,密码,姓名,科室,权限,全部权限) values(?,?,?,?,?,?)"_s,
                             {name, storedPassword, person, department, rights, allRights}))
        << conn.lastError().toStdString();
    return accountId(name);
}

int LoginFixture::accountId(const QString &name) {
    RecordSet read;
    read.Bind(conn);
    if (!read.Open(u"select 编号 from _Admin where 名称=?"_s, {name}) || read.Eof()) return 0;
    return int(read.ReadInt(u"编号"_s));
}

QString LoginFixture::storedPassword(int id) {
    RecordSet read;
    read.Bind(conn);
    if (!read.Open(u"select 密码 from _Admin where 编号=?"_s, {id}) || read.Eof()) return u"<no row>"_s;
    return read.ReadText(u"密码"_s);
}

void LoginFixture::actAs(int id) {
    RecordSet read;
    read.Bind(conn);
    ASSERT_TRUE(read.Open(u"select * from _Admin where 编号=?"_s, {id}) && !read.Eof());
    AppSettings &app = appSettings();
    app.account = read.ReadText(u"名称"_s);
    app.accountId = id;
    app.personName = read.ReadText(u"姓名"_s);
    app.department = read.ReadText(u"科室"_s);
    app.rights = read.ReadText(u"权限"_s);
    app.allRights = read.ReadText(u"全部权限"_s);
}

std::vector<LogRow> LoginFixture::logRows() {
    std::vector<LogRow> rows;
    RecordSet read;
    read.Bind(conn);
    if (!read.Open(u"select 时间,操作员,操作项目 from _Recording order by 编号"_s)) return rows;
    for (; !read.Eof(); read.MoveNext())
        rows.push_back({read.ReadText(u"时间"_s), read.ReadText(u"操作员"_s), read.ReadText(u"操作项目"_s)});
    return rows;
}

void LoginFixture::makeLocalModuleFile() {
    if (!isPostgres()) return;
    const QString path = folder.file(u"data/data.db"_s);
    QDir().mkpath(folder.file(u"data"_s));
    {
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    DbConnection local;
    ASSERT_TRUE(local.OpenAccess(path) && CreateSchema(local));
    dbSettings().accessPath = path;
}
