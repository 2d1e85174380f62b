// The bridge on its own: its members and dispids, its properties, the two connection strings,
// the kinds of database it opens, and the server entries of its library file.

#include "platform/com/com_object.h"
#include "platform/db/db_connection.h"
#include "reportbridge/orma.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

using namespace com;
using namespace Qt::StringLiterals;

namespace {

// A new Orma from the bridge file, as the program creates it.
ComObject CreateBridge() {
    // The library is loaded at run time and entered through its exported function alone.
    // RTLD_LOCAL keeps its symbols out of the lookup of other libraries, and RTLD_NODELETE keeps
    // its code mapped for as long as the process runs.
    void *module = ::dlopen(ORMALINK_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(module, nullptr);
    auto get = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(module, "DllGetClassObject"));
    IClassFactory *factory = nullptr;
    EXPECT_EQ(get(CLSID_Orma, IID_IClassFactory, reinterpret_cast<void **>(&factory)), S_OK);
    IDispatch *object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void **>(&object)), S_OK);
    // The factory is needed only to create the object, which lives on without it. The object's own
    // reference is not released here but handed to ComObject.
    factory->Release();
    return ComObject(object);
}

bool PutText(ComObject &bridge, const QString &name, const QString &value) {
    VARIANT v = MakeText(value);
    // The result is kept first, so that the text is freed whether or not the bridge accepted it.
    const bool ok = bridge.Put(name, v);
    VariantClear(&v);
    return ok;
}

bool PrintHead(ComObject &bridge, std::array<int32_t, 9> switches = {1, 1, 1, 1, 1, 1, 1, 1, 1}) {
    std::vector<VARIANT> arguments;
    // Taken by reference because the arguments carry the addresses of the nine switches. These
    // stay valid until the call returns; the address of a loop copy would not.
    for (int32_t &s : switches)
        arguments.push_back(RefI4(&s));
    return bridge.Call(u"打印头"_s, arguments);
}

bool AddDataSet(ComObject &bridge, const QString &sql, const QString &alias) {
    VARIANT s = MakeText(sql), a = MakeText(alias), k = MakeText({}), m = MakeText({});
    // The list holds plain copies of the variants, which share their strings. The strings are
    // therefore freed once, through the four named variants, and not through the list.
    std::vector<VARIANT> arguments = {MakeI2(1), s, a, MakeI2(0), k, m};
    const bool ok = bridge.Call(u"添加动态数据"_s, arguments);
    for (VARIANT *v : {&s, &a, &k, &m})
        VariantClear(v);
    return ok;
}

} // namespace

class BridgeTest : public ProgramTest {
  protected:
    void SetUp() override {
        // The bridge finds a fake report library under this name in the program folder. It writes
        // the calls it gets to a log, which Calls() reads.
        ASSERT_TRUE(QFile::link(QStringLiteral(FAKE_ORMAREPORT_FILE), folder.file(u"libOrmareport.so"_s)));
    }
    QStringList Calls() const {
        // Empty parts are skipped, so an empty log gives an empty list and not one empty line.
        return QString::fromUtf8(folder.read(u"report_calls.log"_s)).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(BridgeTest, MembersHaveTheirDispidsByNameInAnyLetterCase) {
    ComObject bridge = CreateBridge();
    const std::pair<const char16_t *, DISPID> members[] = {
        {u"数据库_类型", 0x40030002},   {u"数据库_IP", 0x40030003},   {u"数据库_名称", 0x40030004},
        {u"数据库_用户名", 0x40030005}, {u"数据库_密码", 0x40030006}, {u"Access_地址", 0x40030007},
        {u"打印头", 0x60030000},        {u"打印尾", 0x60030001},      {u"添加变量", 0x60030002},
        {u"添加动态数据", 0x60030003},  {u"access_地址", 0x40030007}, {u"数据库_ip", 0x40030003},
    };
    // The last two entries repeat earlier ids with other letter case.
    for (const auto &[name, id] : members) {
        const OLECHAR *names[] = {name};
        DISPID found = 0;
        EXPECT_EQ(bridge.get()->GetIDsOfNames(IID_NULL, names, 1, 0, &found), S_OK);
        EXPECT_EQ(found, id) << QString::fromUtf16(name).toStdString();
    }
    // The beginning of both 打印头 and 打印尾, but neither in full: a name has to match as a whole.
    const OLECHAR *unknown[] = {u"打印"};
    // Starts at 0 so that the check below proves that the call itself wrote DISPID_UNKNOWN.
    DISPID found = 0;
    EXPECT_EQ(bridge.get()->GetIDsOfNames(IID_NULL, unknown, 1, 0, &found), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(found, DISPID_UNKNOWN);
}

TEST_F(BridgeTest, PropertiesKeepWhatIsPut) {
    ComObject bridge = CreateBridge();
    ASSERT_TRUE(bridge.Put(u"数据库_类型"_s, MakeI2(1)));
    const QString texts[] = {u"数据库_IP"_s, u"数据库_名称"_s, u"数据库_用户名"_s, u"数据库_密码"_s,
                             u"Access_地址"_s};
    // Each text property gets its own name as part of the value, so two properties that share one
    // store would be noticed.
    for (const QString &name : texts)
        ASSERT_TRUE(PutText(bridge, name, name + u"值"_s));
    VARIANT v;
    ASSERT_TRUE(bridge.Get(u"数据库_类型"_s, &v));
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 1);
    for (const QString &name : texts) {
        ASSERT_TRUE(bridge.Get(name, &v));
        EXPECT_EQ(BstrToQString(v.bstrVal), name + u"值"_s);
        // The text read belongs to the caller and is freed before the variant is used again.
        VariantClear(&v);
    }
    // A kind beyond a 16-bit integer does not fit the property.
    EXPECT_FALSE(bridge.Put(u"数据库_类型"_s, MakeI4(70000)));
    EXPECT_EQ(bridge.lastResult(), DISP_E_TYPEMISMATCH);
}

TEST_F(BridgeTest, WrongArgumentsAreRefusedWithTheirCode) {
    ComObject bridge = CreateBridge();
    // Two arguments where 打印头 takes nine.
    std::vector<VARIANT> two = {MakeI4(1), MakeI4(1)};
    EXPECT_FALSE(bridge.Call(u"打印头"_s, two));
    EXPECT_EQ(bridge.lastResult(), DISP_E_BADPARAMCOUNT);
    VARIANT sql = MakeText(u"select 1"_s);
    // Text in the first place, where a 16-bit number belongs. The same variant fills several
    // places but owns one string, so it is cleared once.
    std::vector<VARIANT> wrongType = {sql, sql, sql, MakeI2(0), sql, sql};
    EXPECT_FALSE(bridge.Call(u"添加动态数据"_s, wrongType));
    EXPECT_EQ(bridge.lastResult(), DISP_E_TYPEMISMATCH);
    VariantClear(&sql);
    // Before 打印头 there is no report to add to.
    VARIANT name = MakeText(u"a"_s);
    std::vector<VARIANT> variable = {name, name};
    EXPECT_FALSE(bridge.Call(u"添加变量"_s, variable));
    EXPECT_EQ(bridge.lastError(), u"添加变量之前没有调用打印头！"_s);
    VariantClear(&name);
    // None of the refused calls got as far as the report library.
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(BridgeTest, ConnectionStringsCarryEveryValueAsOneValue) {
    struct Case {
        int16_t kind;
        const char16_t *password;
        const char16_t *expected;
    };
    // The password is written as it is unless it could be misread. One with a semicolon or outer
    // spaces goes into braces, so a;DATABASE=other stays a password and does not add a second
    // DATABASE entry. One that holds a closing brace, which would end the braces early, goes into
    // double quotes instead.
    const Case cases[] = {
        {0, u"",
         u"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;Data "
         u"Source=/srv/clinic/data/data.db"},
        {0, u"pw",
         u"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=pw;Data "
         u"Source=/srv/clinic/data/data.db"},
        {1, u"secret", u"DRIVER={sql server};SERVER=db1:5432;UID=clinic;PWD=secret;DATABASE=门诊"},
        {1, u"a;DATABASE=other",
         u"DRIVER={sql server};SERVER=db1:5432;UID=clinic;PWD={a;DATABASE=other};DATABASE=门诊"},
        {1, u"x}y", u"DRIVER={sql server};SERVER=db1:5432;UID=clinic;PWD=\"x}y\";DATABASE=门诊"},
        {1, u" padded ", u"DRIVER={sql server};SERVER=db1:5432;UID=clinic;PWD={ padded };DATABASE=门诊"},
    };
    for (const Case &c : cases) {
        // The plain pointer is kept for the two string functions, which are called directly and
        // not by name. It is valid as long as bridge holds the object.
        auto *orma = new Orma;
        ComObject bridge(orma);
        ASSERT_TRUE(bridge.Put(u"数据库_类型"_s, MakeI2(c.kind)));
        PutText(bridge, u"数据库_IP"_s, u"db1:5432"_s);
        PutText(bridge, u"数据库_名称"_s, u"门诊"_s);
        PutText(bridge, u"数据库_用户名"_s, u"clinic"_s);
        PutText(bridge, u"数据库_密码"_s, QString::fromUtf16(c.password));
        PutText(bridge, u"Access_地址"_s, u"/srv/clinic/data/data.db"_s);
        const QString text = c.kind ? orma->SqlServerConnectionString() : orma->AccessConnectionString();
        EXPECT_EQ(text.toStdU16String(), std::u16string(c.expected));
    }
}

TEST_F(BridgeTest, FileKindWithAnEmptyPasswordOpensTheFileAndReadsItsRows) {
    const QString path = folder.file(u"data/data.db"_s);
    folder.write(u"data/data.db"_s, {});
    {
        // Goes out of scope before the bridge opens the same file.
        DbConnection setup;
        ASSERT_TRUE(setup.OpenAccess(path));
        ASSERT_TRUE(setup.Execute(u"create table 药品 (名称 text, 单价 real)"_s));
        ASSERT_TRUE(setup.Execute(u"insert into 药品 values ('当归', 0.35)"_s));
    }
    ComObject bridge = CreateBridge();
    ASSERT_TRUE(bridge.Put(u"数据库_类型"_s, MakeI2(0)));
    PutText(bridge, u"数据库_密码"_s, {});
    PutText(bridge, u"Access_地址"_s, path);
    // Alternating switches show in the log that all nine arrive in order.
    ASSERT_TRUE(PrintHead(bridge, {1, 0, 1, 0, 1, 0, 1, 0, 1})) << bridge.lastError().toStdString();
    ASSERT_TRUE(AddDataSet(bridge, u"select 名称, 单价 from 药品"_s, u"药品"_s))
        << bridge.lastError().toStdString();
    // 打印头 causes the first three calls. The data set then follows as one call that gives the
    // number of rows and the alias in place of the SQL text, with its fields and its row listed
    // below it.
    EXPECT_EQ(Calls(), (QStringList{u"MCreate(0)"_s, u"MClearAll()"_s, u"MButtons(1,0,1,0,1,0,1,0,1)"_s,
                                    u"MSetData(1, 1 rows, \"药品\", 0, \"\", \"\")"_s,
                                    u"  fields: 名称,单价"_s, u"  row: 名称=\"当归\" | 单价=0.35"_s}));
}

TEST_F(BridgeTest, KindTwoLeavesTheConnectionClosedSoNoDataSetCanBeFilled) {
    ComObject bridge = CreateBridge();
    ASSERT_TRUE(bridge.Put(u"数据库_类型"_s, MakeI2(2)));
    PutText(bridge, u"数据库_IP"_s, u"no-such-host"_s);
    // Succeeds although the host does not exist, because this kind makes no attempt to connect.
    ASSERT_TRUE(PrintHead(bridge)) << bridge.lastError().toStdString();
    VARIANT name = MakeText(u"单位名称"_s), value = MakeText(u"岚溪中西医诊所"_s);
    // The arguments refer to the two variants, which therefore have to live until the call is
    // over. Adding a variable works without a database.
    std::vector<VARIANT> variable = {RefVariant(&name), RefVariant(&value)};
    EXPECT_TRUE(bridge.Call(u"添加变量"_s, variable));
    VariantClear(&name);
    VariantClear(&value);
    EXPECT_FALSE(AddDataSet(bridge, u"select 1"_s, u"药品"_s));
    EXPECT_EQ(bridge.lastError(), u"报表数据库没有连接，无法读取数据集“药品”！"_s);
    // No MSetData here: the data set is refused before the report library hears of it.
    EXPECT_EQ(Calls(), (QStringList{u"MCreate(0)"_s, u"MClearAll()"_s, u"MButtons(1,1,1,1,1,1,1,1,1)"_s,
                                    u"MAddV(\"单位名称\", \"岚溪中西医诊所\")"_s}));
}

TEST_F(BridgeTest, AConnectionThatFailsIsTheFailureOfPrintHead) {
    ComObject bridge = CreateBridge();
    ASSERT_TRUE(bridge.Put(u"数据库_类型"_s, MakeI2(0)));
    PutText(bridge, u"Access_地址"_s, folder.file(u"no/such/folder/data.db"_s));
    EXPECT_FALSE(PrintHead(bridge));
    EXPECT_TRUE(bridge.lastError().startsWith(u"报表数据库连接失败："_s)) << bridge.lastError().toStdString();
    // Not even MCreate was called, so the connection is opened before the report is created.
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(BridgeTest, LibraryCanUnloadOnlyWhenNoObjectIsLeft) {
    // Opening the file again gives the module already loaded by earlier tests, together with its
    // counters.
    void *module = ::dlopen(ORMALINK_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(module, "DllCanUnloadNow"));
    auto get = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(module, "DllGetClassObject"));
    for (const char *entry : {"DllRegisterServer", "DllUnregisterServer"}) {
        auto call = reinterpret_cast<HRESULT (*)()>(::dlsym(module, entry));
        ASSERT_NE(call, nullptr) << entry;
        EXPECT_EQ(call(), S_OK) << entry;
    }
    // The starting point: the objects of earlier tests must all have been released, or the checks
    // below would mean nothing.
    ASSERT_EQ(canUnload(), S_OK);

    IClassFactory *factory = nullptr;
    const CLSID other = {0x4E81F5F2, 0xBB8A, 0x4C38, {0x87, 0x0C, 0x75, 0x5F, 0x18, 0xAD, 0x1F, 0x6B}};
    EXPECT_EQ(get(other, IID_IClassFactory, reinterpret_cast<void **>(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    // A refused class must leave the pointer null, so that a caller cannot use it by accident.
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(get(CLSID_Orma, IID_IClassFactory, reinterpret_cast<void **>(&factory)), S_OK);
    IUnknown *object = nullptr;
    // Any outer object that is not null asks for aggregation; the factory merely serves as one
    // that is at hand.
    IUnknown *outer = reinterpret_cast<IUnknown *>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void **>(&object)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&object)), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    object->Release();
    // Still S_OK with the factory held: it does not count, whereas a living object or a lock does.
    EXPECT_EQ(canUnload(), S_OK);
    // A lock keeps the library loaded even without an object, until it is taken back.
    factory->LockServer(1);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(canUnload(), S_OK);
    factory->Release();
}
