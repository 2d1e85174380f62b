/*
 * Prepares a module-window case and gives it helpers to seed module definitions and to read
 * windows, grids and tables. SetUp lets the base class prepare the database, saves the shared
 * application settings and replaces them; TearDown puts them back before the base class finishes.
 * addModule writes through definitions(), while lastId and value read through conn, so on
 * PostgreSQL they work on different databases.
 */
#include "module_fixture.h"

#include "platform/db/schema_catalogue.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

void ModuleTest::SetUp() {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is tested
    // here before anything else is changed.
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    appSettings().account = u"测试员"_s;
    appSettings().allRights = u"是"_s;
    appSettings().rights.clear();
    ASSERT_NO_FATAL_FAILURE(openLocalDefinitionsFile(localFile_));
}

void ModuleTest::TearDown() {
    localFile_.Close();
    // A skipped case never filled savedApp_, so copying it back would replace the settings with
    // defaults.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

void ModuleTest::addModule(int id, const QString &table, const std::vector<Component> &components,
                           const QString &quickSearch) {
    DbConnection &defs = definitions();
    ASSERT_TRUE(defs.Execute(u"insert into _Module(编号,窗口标题,模块标题,数据库表名,操作组件,快捷检索) "
                             "values(?,?,?,?,?,?)"_s,
                             {id, u"测试模块"_s, u"测试模块"_s, table, u"添加,删除,修改"_s, quickSearch}))
        << defs.lastError().toStdString();
    // 排序 counts from 1 in list order: the first component gets 1, the second 2.
    int order = 0;
    for (const Component &c : components) {
        // A failed ASSERT leaves addModule only; the calling test goes on.
        ASSERT_TRUE(defs.Execute(
            u"insert into "
            u"_Component(对应模块ID,对应数据库字段,字段数据类型,组件标签标题,备注说明,标签宽度,组件宽度,"
            "下拉框参数,组件类型,传入数据,必填,组件显示,报表显示,排序,表列宽) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {id, c.field, c.type, c.label.isEmpty() ? c.field : c.label, c.remark, c.labelWidth, c.width,
             c.dropdown, c.kind, c.passed, c.required ? 1 : 0, c.shown ? 1 : 0, c.inGrid ? 1 : 0, ++order,
             c.gridWidth}))
            << defs.lastError().toStdString();
    }
}

ModuleWindowParameters ModuleTest::parameters(const QString &title, int moduleId) const {
    ModuleWindowParameters p;
    p.title = title;
    p.moduleId = QString::number(moduleId);
    return p;
}

int ModuleTest::dataRows(const GridControl &grid) {
    int rows = 0;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.CellText(r, 0).toInt() > 0) ++rows;
    return rows;
}

// The id must be positive, because text that is no number reads as 0 and would match.
int ModuleTest::gridRowOf(const GridControl &grid, qint64 id) {
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.CellText(r, 0).toLongLong() == id) return r;
    return -1;
}

QLineEdit *ModuleTest::edit(ModuleWindow &window, const QString &field) {
    return window.findChild<QLineEdit *>(u"编辑框_"_s + field);
}

QComboBox *ModuleTest::combo(ModuleWindow &window, const QString &field) {
    return window.findChild<QComboBox *>(u"组合框_"_s + field);
}

qint64 ModuleTest::lastId(const QString &table) {
    RecordSet r;
    r.Bind(conn);
    if (!r.Open(u"select max(编号) as m from "_s + table)) return -1;
    return r.ReadInt(u"m"_s);
}

QString ModuleTest::value(const QString &sql, const QVariantList &params) {
    RecordSet r;
    r.Bind(conn);
    if (!r.Open(sql, params) || r.Eof()) return u"<none>"_s;
    return r.ReadText(0);
}

void ModuleTest::ShowActive(QWidget &window) {
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}
