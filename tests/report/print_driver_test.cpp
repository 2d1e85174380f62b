// The print driver and the bridge together, against the fake report library: which calls reach
// the library, in which order, with which arguments and rows, for every voucher; and what the
// user is told when a piece is missing or a query fails.

#include "core/print_driver.h"
#include "platform/chinese_numerals.h"
#include "platform/com/com_object.h"
#include "report/report_test_support.h"

using namespace Qt::StringLiterals;

namespace {

const QString bridgeFailed = u"组件注册失败，您将不能使用打印功能！"_s;

// Opening the bridge is enough to cause these three calls, before any variable or data set, so the
// expected logs are built on them.
QStringList Head() {
    return {u"MCreate(0)"_s, u"MClearAll()"_s, u"MButtons(1,1,1,1,1,1,1,1,1)"_s};
}

// Both texts go in with one two-argument arg(), so a percent sign followed by a digit in the name
// is not taken for the place of the value.
QString Var(const QString &name, const QString &value) {
    return u"MAddV(\"%1\", \"%2\")"_s.arg(name, value);
}

// The order counts, because the caller compares the whole list. The amount appears twice:
// unchanged as text, so "49.80" keeps its last zero, and in words, made from its numeric value.
// Clinic name, cashier number, address and telephone have to agree with the settings the fixture
// installs.
QStringList VoucherVariables(const QString &id, const QString &name, const QString &amount) {
    return {Var(u"单位名称"_s, u"岚溪中西医诊所"_s),
            Var(u"大写"_s, ChineseNumerals(amount.toDouble())),
            Var(u"门诊ID"_s, id),
            Var(u"收费金额"_s, amount),
            Var(u"患者姓名"_s, name),
            Var(u"收银工号"_s, u"3"_s),
            Var(u"地址"_s, u"岚溪镇中心街18号"_s),
            Var(u"联系电话"_s, u"0571-88886666"_s)};
}

// The number is the position of the set within its report, from 1. DataSetCall(2, 3, 药品) gives
// MSetData(2, 3 rows, "药品", 0, "", "").
QString DataSetCall(int number, int rows, const QString &alias) {
    return u"MSetData(%1, %2 rows, \"%3\", 0, \"\", \"\")"_s.arg(number).arg(rows).arg(alias);
}

// The path is filled in last, so a percent sign followed by a digit inside it stays as it is.
QString Tail(const QString &path, int mode) {
    return u"MPrintReport(%1, 0, \"%2\", \"\")"_s.arg(mode).arg(path);
}

// The data-set lines of the log: "MSetData(...)" and the "  fields:" line; rows are left out.
QStringList WithoutRows(const QStringList &calls) {
    // Drops just the two kinds of indented detail lines. Variables, prints and closes stay in
    // their order, so the result can be compared with a complete expected log.
    QStringList kept;
    for (const QString &line : calls)
        if (!line.startsWith(u"  row: "_s) && !line.startsWith(u"  fields: "_s)) kept << line;
    return kept;
}

// Detail lines do not name their data set; they belong to the last MSetData line before them. Each
// such line therefore switches the collecting on or off. The alias is looked for with its quotes,
// so a longer alias that merely contains it does not match. An alias that was never handed over
// gives an empty list.
QStringList Rows(const QStringList &calls, const QString &alias) {
    QStringList rows;
    bool inside = false;
    for (const QString &line : calls) {
        if (line.startsWith(u"MSetData("_s))
            inside = line.contains(u'"' + alias + u'"');
        else if (inside && line.startsWith(u"  row: "_s))
            rows << line;
    }
    return rows;
}

// Follows the same rule as Rows but stops at the first field line of the set. The prefix "
// fields: " is 10 characters long, hence mid(10). Without a match the result is empty and the
// comparison in the test fails.
QString Fields(const QStringList &calls, const QString &alias) {
    bool inside = false;
    for (const QString &line : calls) {
        if (line.startsWith(u"MSetData("_s))
            inside = line.contains(u'"' + alias + u'"');
        else if (inside && line.startsWith(u"  fields: "_s))
            return line.mid(10);
    }
    return {};
}

} // namespace

class PrintDriverTest : public ReportTest {};

struct VoucherCase {
    const char *name;
    const char16_t *templateName;
    // A pointer to member, because this table is built before a fixture has filled in its ids; the
    // test reads the value with ids.*c.visit.
    qint64 ClinicIds::*visit;
    const char16_t *amount;
    const char16_t *myTitle;                            // nullptr: the template gets no MyTitle
    std::vector<std::pair<const char16_t *, int>> sets; // alias and row count, in order
};

// The first two cases share a template but expect different MyTitle values, "2" and "0", and the
// return still hands over its 药品 set with no rows. The retail visit appears twice as well: its
// receipt gets 2 drug rows, its invoice 3, so the two vouchers do not select the same lines.
const VoucherCase voucherCases[] = {
    {"RetailReceipt", u"POS小票.fr3", &ClinicIds::retail, u"49.80", u"2", {{u"药品", 2}}},
    {"ReturnSaleReceiptHasNoRetailLines",
     u"POS小票.fr3",
     &ClinicIds::returnSale,
     u"30.8",
     u"0",
     {{u"药品", 0}}},
    {"ServiceReceipt", u"POS服务收费小票.fr3", &ClinicIds::service, u"25", u"2", {{u"服务", 2}}},
    {"Invoice", u"发票.fr3", &ClinicIds::retail, u"49.80", u"3", {{u"门诊信息", 1}, {u"药品", 3}}},
    {"OtherTemplateGetsOnlyTheVariables", u"chufang.fr3", &ClinicIds::western, u"41.25", nullptr, {}},
};

TEST_P(PrintDriverTest, EveryVoucherReachesTheLibraryInTheOrderOfTheDriver) {
    for (const VoucherCase &c : voucherCases) {
        SCOPED_TRACE(c.name);
        // The log runs on between prints. Without this, the second case would also see the calls
        // of the first.
        ClearCalls();
        const QString id = QString::number(ids.*c.visit);
        const QString path = TemplatePath(QString::fromUtf16(c.templateName));
        PrintVoucher(id, u"张三"_s, QString::fromUtf16(c.amount), path, nullptr, rs, 0);
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

        QStringList expected = Head() + VoucherVariables(id, u"张三"_s, QString::fromUtf16(c.amount));
        if (c.myTitle) expected << Var(u"MyTitle"_s, QString::fromUtf16(c.myTitle));
        // Numbering starts again for every voucher: the invoice expects 门诊信息 as set 1 and 药品 as
        // set 2.
        int number = 0;
        for (const auto &[alias, rows] : c.sets)
            expected << DataSetCall(++number, rows, QString::fromUtf16(alias));
        expected << Tail(path, 0) << u"MClose()"_s;
        EXPECT_EQ(WithoutRows(Calls()), expected);
        // The caller's record set is left closed.
        EXPECT_FALSE(rs.isOpen());
    }
}

TEST_P(PrintDriverTest, RetailReceiptRowsAreTheRetailLinesWithTheirSubtotals) {
    PrintVoucher(QString::number(ids.retail), u"张三"_s, u"49.80"_s, TemplatePath(u"POS小票.fr3"_s), nullptr,
                 rs, 0);
    const QStringList calls = Calls();
    // Names and order are pinned together, since the fields are compared as one string.
    EXPECT_EQ(Fields(calls, u"药品"_s),
              u"编号,药品名称,拆包,数量,单价,小计,用法用量,产地,药品ID,售价,单位,拆包单位,拆包单价,规格"_s);
    const QStringList rows = Rows(calls, u"药品"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(u"药品名称=\"阿莫西林胶囊\""_s)) << rows[0].toStdString();
    // Two boxes at 18.50 make 37, and with the 12.8 of the second line that is the 49.80 paid. The
    // log shows plain numbers without padding zeros. The closing " |" ends the value, so 37.5
    // would not match.
    EXPECT_TRUE(rows[0].contains(u"小计=37 |"_s)) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(u"药品名称=\"小儿氨酚黄那敏颗粒（儿童感冒冲剂）\""_s));
    EXPECT_TRUE(rows[1].contains(u"小计=12.8 |"_s));
}

TEST_P(PrintDriverTest, InvoiceLinesAreChargedAsDoseTimesTimesPrice) {
    PrintVoucher(QString::number(ids.western), u"张三"_s, u"41.25"_s, TemplatePath(u"发票.fr3"_s), nullptr,
                 rs, 0);
    const QStringList calls = Calls();
    EXPECT_EQ(
        Fields(calls, u"门诊信息"_s),
        u"编号,姓名,就诊时间,诊断名称,处方类别,药品金额,服务金额,收费合计,补偿金额,医师,收费,司药,科室,医嘱,"
        u"收费标记,"
        "取药标记,症状,性别,年龄,出生日期,联系方式,医疗证号,身份证号,住址,婚姻状况,民族,职业,文化,卡号,既往史"_s);
    const QStringList visit = Rows(calls, u"门诊信息"_s);
    ASSERT_EQ(visit.size(), 1);
    EXPECT_TRUE(visit[0].contains(u"姓名=\"张三\""_s));
    EXPECT_TRUE(visit[0].contains(u"就诊时间=\"2024-03-05 09:30:00\""_s)) << visit[0].toStdString();
    const QStringList lines = Rows(calls, u"药品"_s);
    ASSERT_EQ(lines.size(), 2);
    // 12 pieces of a 24-piece box at the box price: half a box, not twelve boxes.
    EXPECT_TRUE(lines[0].contains(u"小计=9.25 |"_s)) << lines[0].toStdString();
    // The two lines add up to 31.25, not 41.25: the amount of a voucher is an argument of the
    // print and is not summed from these rows.
    EXPECT_TRUE(lines[1].contains(u"小计=22 |"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[0].contains(u"数量单位=\"粒\""_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"拆包量=20"_s)) << lines[1].toStdString();
}

TEST_P(PrintDriverTest, PurchaseVoucherPassesTheHeaderAndItsBatchesInOrder) {
    const QString id = QString::number(ids.purchase);
    const QString path = TemplatePath(u"购进凭证.fr3"_s);
    PrintPurchaseVoucher(id, u"600"_s, path, 0);
    EXPECT_TRUE(ui.messages().empty());
    const QStringList calls = Calls();
    // A purchase voucher gets just two variables, with no address, patient or MyTitle, and then
    // its header and its batches as two sets.
    const QStringList expected = Head() + QStringList{Var(u"单位名称"_s, u"岚溪中西医诊所"_s),
                                                      Var(u"大写"_s, u"陆佰元整"_s),
                                                      DataSetCall(1, 1, u"购进记录"_s),
                                                      DataSetCall(2, 2, u"购进明细"_s),
                                                      Tail(path, 0),
                                                      u"MClose()"_s};
    EXPECT_EQ(WithoutRows(calls), expected);
    const QStringList header = Rows(calls, u"购进记录"_s);
    ASSERT_EQ(header.size(), 1);
    EXPECT_TRUE(header[0].contains(u"供应商=\"华东医药股份有限公司\""_s)) << header[0].toStdString();
    const QStringList batches = Rows(calls, u"购进明细"_s);
    ASSERT_EQ(batches.size(), 2);
    // H231201 comes before B231115, so the batches are not sorted by batch number.
    EXPECT_TRUE(batches[0].contains(u"批号=\"H231201\""_s));
    EXPECT_TRUE(batches[1].contains(u"批号=\"B231115\""_s));
}

TEST_P(PrintDriverTest, PrintModeReachesTheLibrary) {
    const QString path = TemplatePath(u"POS服务收费小票.fr3"_s);
    // Mode 0 is covered by the other prints. The order of calls is checked there too, so here it
    // is enough that the print line carries the mode.
    for (int mode : {1, 2}) {
        ClearCalls();
        PrintVoucher(QString::number(ids.service), u"张三"_s, u"25"_s, path, nullptr, rs, mode);
        EXPECT_TRUE(Calls().contains(Tail(path, mode))) << mode;
    }
}

TEST_P(PrintDriverTest, BridgeGetsTheDatabaseOfTheProgram) {
    // The result is 1 on success and 0 on failure. The assertion ends the test here, as everything
    // below needs an open bridge.
    ASSERT_EQ(OpenReportBridge(), 1);
    // Get fills a variant that the caller has to clear. The value is converted to a QVariant
    // first, so it outlives the clearing.
    auto property = [](const QString &name) {
        com::VARIANT v;
        EXPECT_TRUE(ReportBridge().Get(name, &v)) << name.toStdString();
        const QVariant value = com::VariantToQVariant(v);
        com::VariantClear(&v);
        return value;
    };
    const DbSettings &db = dbSettings();
    EXPECT_EQ(property(u"数据库_类型"_s).toInt(), isPostgres() ? 1 : 0);
    EXPECT_EQ(property(u"Access_地址"_s).toString(), db.accessPath);
    EXPECT_EQ(property(u"数据库_IP"_s).toString(), db.host);
    EXPECT_EQ(property(u"数据库_名称"_s).toString(), db.name);
    EXPECT_EQ(property(u"数据库_用户名"_s).toString(), db.user);
    EXPECT_EQ(property(u"数据库_密码"_s).toString(), isPostgres() ? db.password : db.accessPassword);
    // Let go without 打印尾: the report it opened is closed, nothing printed.
    ReportBridge().Release();
    EXPECT_EQ(Calls(), Head() + QStringList{u"MClose()"_s});
}

TEST_P(PrintDriverTest, FilePasswordGoesToTheBridgeForTheFileAndTheServerPasswordForTheServer) {
    DbSettings &db = dbSettings();
    // Set before the bridge is opened, as no later step of the test passes settings on. A text of
    // its own shows which of the two passwords arrived.
    db.accessPassword = u"file-secret"_s;
    const QString serverPassword = db.password;
    ASSERT_EQ(OpenReportBridge(), 1);
    com::VARIANT v;
    ASSERT_TRUE(ReportBridge().Get(u"数据库_密码"_s, &v));
    EXPECT_EQ(com::VariantToQVariant(v).toString(), isPostgres() ? serverPassword : u"file-secret"_s);
    com::VariantClear(&v);
    ReportBridge().Release();
}

TEST_P(PrintDriverTest, MissingBridgeFileGivesOneMessagePerPrintAndNothingElse) {
    // The bridge is a shared library kept under a .fr3 name in the folder data/Fr; taking it away
    // leaves the report library itself in place.
    ASSERT_TRUE(QFile::remove(folder.file(u"data/Fr/Ormalink.fr3"_s)));
    const QString path = TemplatePath(u"POS小票.fr3"_s);
    PrintVoucher(QString::number(ids.retail), u"张三"_s, u"49.80"_s, path, nullptr, rs, 0);
    PrintPurchaseVoucher(QString::number(ids.purchase), u"600"_s, TemplatePath(u"购进凭证.fr3"_s), 0);
    // Two prints give exactly two messages: each print tries the bridge afresh, and neither
    // reports its failure twice.
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const RecordedMessage &m : ui.messages()) {
        EXPECT_EQ(m.text, bridgeFailed);
        EXPECT_EQ(m.title, u"错误"_s);
        EXPECT_EQ(m.icon, MessageIcon::Error);
    }
    EXPECT_TRUE(Calls().isEmpty());
    // A failed opening leaves no object behind in the shared bridge handle.
    EXPECT_TRUE(ReportBridge().isNull());
}

TEST_P(PrintDriverTest, BridgeFileThatIsNoLibraryGivesTheSameMessage) {
    const QString bridge = folder.file(u"data/Fr/Ormalink.fr3"_s);
    ASSERT_TRUE(QFile::remove(bridge));
    // The file now exists but cannot be loaded, which must end like a missing file: result 0 and
    // the same text.
    folder.write(u"data/Fr/Ormalink.fr3"_s, "<report/>");
    EXPECT_EQ(OpenReportBridge(), 0);
    EXPECT_EQ(ui.lastMessage(), bridgeFailed);
}

TEST_P(PrintDriverTest, MissingReportLibraryStopsThePrintWithItsReason) {
    // The bridge file stays, so the failure comes one step later than in the two tests above and
    // has its own message. That message must name the path that was tried; the rest of the reason
    // is not pinned.
    RemoveLibrary();
    PrintVoucher(QString::number(ids.retail), u"张三"_s, u"49.80"_s, TemplatePath(u"POS小票.fr3"_s), nullptr,
                 rs, 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.lastMessage().startsWith(u"报表库无法加载："_s)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.lastMessage().contains(folder.file(u"libOrmareport.so"_s)));
    EXPECT_TRUE(ReportBridge().isNull());
}

TEST_P(PrintDriverTest, FailingDataSetStopsThePrintBeforeAnythingIsPrinted) {
    // The batch query needs this table and the header query does not, so the first data set
    // succeeds and the second fails.
    ASSERT_TRUE(conn.Execute(u"drop table YD_Spkc"_s));
    PrintPurchaseVoucher(QString::number(ids.purchase), u"600"_s, TemplatePath(u"购进凭证.fr3"_s), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.lastMessage().startsWith(u"数据集“购进明细”读取失败："_s))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    const QStringList calls = WithoutRows(Calls());
    // The first set was handed over; the report is closed without being printed.
    EXPECT_TRUE(calls.contains(DataSetCall(1, 1, u"购进记录"_s)));
    // Joined into one text because contains() on a string list compares whole lines, while here
    // any line with this call would be wrong.
    EXPECT_FALSE(calls.join(u'\n').contains(u"MPrintReport"_s));
    EXPECT_EQ(calls.back(), u"MClose()"_s);
}

TEST_P(PrintDriverTest, RecordIdThatIsNoNumberIsRefusedBeforeAnySql) {
    // "7 or 1=1" begins with a digit, so reading a leading number is not enough: the whole text
    // has to be one. "-3" is a whole number and is refused all the same.
    for (const QString &id : {u""_s, u"abc"_s, u"7 or 1=1"_s, u"-3"_s}) {
        // Without this the count of 1 below would fail from the second id on.
        ui.clearMessages();
        PrintPurchaseVoucher(id, u"600"_s, TemplatePath(u"购进凭证.fr3"_s), 0);
        ASSERT_EQ(ui.messages().size(), 1u) << id.toStdString();
        EXPECT_EQ(ui.lastMessage(), u"单据编号“%1”无效，不能打印！"_s.arg(id));
    }
    // Not even MCreate was logged, so the ids were refused before a report was opened.
    EXPECT_TRUE(Calls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, PrintDriverTest, AllDatabases(), DatabaseName);

class CreateObjectFromDllTest : public ProgramTest {};

TEST_F(CreateObjectFromDllTest, CreatesOrmaOnlyForItsClassId) {
    com::IUnknown *object = nullptr;
    void *module = CreateObjectFromDll(QStringLiteral(ORMALINK_FILE), kReportBridgeClsid, nullptr, &object);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(object, nullptr);
    com::IDispatch *dispatch = nullptr;
    // QueryInterface adds a reference of its own, so dispatch and object each need their Release.
    EXPECT_EQ(object->QueryInterface(com::IID_IDispatch, reinterpret_cast<void **>(&dispatch)), com::S_OK);
    dispatch->Release();
    object->Release();

    // In order: another class, an id without braces, an id whose last group has 11 digits instead
    // of 12, and an empty text.
    for (const QString &clsid :
         {u"{00000000-0000-0000-0000-000000000001}"_s, u"4E81F5F2-BB8A-4C38-870C-755F18AD1F6A"_s,
          u"{4E81F5F2-BB8A-4C38-870C-755F18AD1F6}"_s, u""_s}) {
        // A marker that is never dereferenced. It shows that the failing call itself sets the
        // pointer to null, which a null start value could not prove.
        object = reinterpret_cast<com::IUnknown *>(1);
        EXPECT_EQ(CreateObjectFromDll(QStringLiteral(ORMALINK_FILE), clsid, nullptr, &object), nullptr)
            << clsid.toStdString();
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(CreateObjectFromDll(folder.file(u"missing.so"_s), kReportBridgeClsid, nullptr, &object),
              nullptr);
}

TEST_F(CreateObjectFromDllTest, AnInterfaceTheClassLacksFailsTheCreation) {
    // Library and class id are right this time, so creation gets as far as asking for the
    // interface and fails there, again with both results null.
    const com::IID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    com::IUnknown *object = nullptr;
    EXPECT_EQ(CreateObjectFromDll(QStringLiteral(ORMALINK_FILE), kReportBridgeClsid, &other, &object),
              nullptr);
    EXPECT_EQ(object, nullptr);
}
