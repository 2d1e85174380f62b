// The ID-card window against an OCR service on loopback HTTPS: the request, the recorded
// reply filling the boxes and the patient's module window, and every refusal with its message.
#include "capture_fixture.h"

#include "admin/id_card_fields.h"
#include "admin/module_window.h"
#include "admin/tool_windows.h"
#include "clinical/id_card_recognition.h"
#include "clinical/id_card_window.h"
#include "clinical/patient_capture.h"
#include "platform/ini.h"
#include "support/loopback_http_server.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Letters, digits, "-" and "_" need no percent-encoding, so the expected query string can be built
// from both texts as they stand.
const QString Key = u"Ab3_-kEy0123456789abcdefghijklmn"_s;
const QString Secret = u"Zx9-_sEcReT0123456789abcdefghijk"_s;
// The boundary the client is expected to send. The header and the body are compared byte for byte,
// so a change in the client must be made here too.
const QByteArray Boundary = "----WebKitFormBoundaryFpW20EzVfigTBGY3";

// Needs CLINIC_SOURCE_DIR in the environment. A file that cannot be opened is reported as a
// failure without stopping the test, and the reply is then empty.
QByteArray RecordedReply() {
    QFile file(qEnvironmentVariable("CLINIC_SOURCE_DIR") + u"/tests/fixtures/idcard/front_reply.json"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// Puts the window between a loopback HTTPS server and a fake internet check. Both read the members
// reply and online when they are called, so a test can change either after SetUp and before the
// click.
class IdCardTest : public CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The last recognition and the handed fields live outside the fixture; clearing them keeps
        // a card read in an earlier case out of this one.
        lastIdCardRecognition() = {};
        handedIdCardFields() = {};
        previousCheck_ = SetInternetCheck([this] { return online; });
        server.on("/cardpp/v1/ocridcard", [this](const ServedRequest &) { return ServedReply::Json(reply); });
        server.reply("/", ServedReply::Text("probe"));
        // The addresses are taken from the running server, as its port is part of them. Tests that
        // need other settings call configure() again.
        configure(server.url(u"/cardpp/v1/ocridcard"_s), server.url(u"/"_s), Key, Secret);
        picturePath = writePicture(u"in/card.png"_s, QSize(86, 54));
    }
    void TearDown() override {
        // The installed check captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        SetInternetCheck(std::move(previousCheck_));
        CaptureTest::TearDown();
    }
    void configure(const QString &endpoint, const QString &probe, const QString &key, const QString &secret) {
        ASSERT_TRUE(SaveIdCardServiceSettings({endpoint, probe, key, secret}));
    }
    // A window with the picture file chosen.
    std::unique_ptr<IdCardWindow> windowWithPicture(const QString &path) {
        // The window gets target, the box that receives the recognised name on saving. It is a
        // fixture member and so outlives windows held by a test.
        auto w = std::make_unique<IdCardWindow>(&target);
        ui.queueFile(path);
        w->ui().按钮_身份证图片->click();
        return w;
    }
    // The order is name, gender, ethnic group, birthday, id number, address. The reply test
    // further down puts the address before the number.
    static QStringList boxes(IdCardWindow &w) {
        auto &u = w.ui();
        return {u.编辑框_姓名->text(),     u.编辑框_性别->text(),     u.编辑框_民族->text(),
                u.编辑框_出生日期->text(), u.编辑框_身份证号->text(), u.编辑框_住址->text()};
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const RecordedMessage &m : ui.messages())
            texts << m.text;
        return texts;
    }

    // Members are constructed in the order of declaration and destroyed in reverse, so trust
    // exists before the server and outlasts it.
    TrustTestAuthority trust;
    LoopbackHttpServer server{LoopbackHttpServer::Tls::TestAuthority};
    QByteArray reply = RecordedReply();
    bool online = true;
    QString picturePath;
    QLineEdit target;

  private:
    InternetCheck previousCheck_;
};

TEST_P(IdCardTest, TheCardIsSentAsOneFormPartAndTheRecordedReplyFillsTheBoxes) {
    auto w = windowWithPicture(picturePath);
    // Saving stays disabled until a card has been read, while reading needs only a loaded picture.
    EXPECT_FALSE(w->ui().按钮_保存数据->isEnabled());
    ASSERT_TRUE(w->ui().按钮_读取数据->isEnabled());
    w->ui().按钮_读取数据->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    const auto seen = server.requests();
    // The probe address points at the same server but must not show up in this list, so the single
    // entry is the recognition request.
    ASSERT_EQ(seen.size(), 1u) << "the probe sends no request";
    const ServedRequest &r = seen[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/cardpp/v1/ocridcard");
    EXPECT_EQ(r.query, "api_key=" + Key.toLatin1() + "&api_secret=" + Secret.toLatin1());
    EXPECT_EQ(r.headerNamesBesideTransport(), std::vector<QByteArray>{"Content-Type"});
    EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; boundary=" + Boundary);
    // The whole body is one part: the file's bytes follow the blank line unchanged, and the
    // closing boundary ends in "--" with no line break after it.
    EXPECT_EQ(r.body,
              "--" + Boundary +
                  "\r\nContent-Disposition: form-data; name=\"image_file\"; filename=\"idcard.png\"\r\n"
                  "Content-Type: image/png\r\n\r\n" +
                  folder.read(u"in/card.png"_s) + "\r\n--" + Boundary + "--");

    EXPECT_EQ(boxes(*w), (QStringList{u"张三"_s, u"男"_s, u"汉"_s, u"1990-01-02"_s, u"110101199001020011"_s,
                                      u"岚溪镇建设路12号"_s}));
    ASSERT_TRUE(w->ui().按钮_保存数据->isEnabled());

    // The box is edited after reading to show that saving hands over the recognition result and
    // not the text of the boxes.
    w->ui().编辑框_姓名->setText(u"李四"_s);
    w->ui().按钮_保存数据->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(target.text(), u"张三"_s) << "the recognised name, not an edit";
    const IdCardFields &handed = handedIdCardFields();
    EXPECT_EQ((QStringList{handed.name, handed.gender, handed.ethnic, handed.birthday, handed.idNumber,
                           handed.address}),
              (QStringList{u"张三"_s, u"男"_s, u"汉"_s, u"1990-01-02"_s, u"110101199001020011"_s,
                           u"岚溪镇建设路12号"_s}));
    // Saving leaves exactly one log entry, under the account that CaptureTest::SetUp put into the
    // settings.
    EXPECT_EQ(rows(u"select 操作员,操作项目 from _Recording"_s),
              QStringList{u"测试员|身份证识别_保存数据"_s});
}

TEST_P(IdCardTest, EveryRefusalHasItsMessageAndFillsNothing) {
    // One refusal: arrange breaks a single condition, messages lists the expected texts in order,
    // and requests counts what reaches the recognition server.
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QStringList messages;
        int requests;
    };
    const QString readFailed = u"读取失败，无法连接到互联网或考虑照片像素太低！"_s;
    // Nothing listens on a closed port, so the probe's connection fails while the recognition
    // endpoint itself stays reachable.
    const QString closedProbe = u"https://127.0.0.1:%1/"_s.arg(LoopbackHttpServer::ClosedPort());
    // The conditions that can be checked beforehand cost 0 requests; the unusable replies need 1,
    // since they show only after the server has answered. The lambdas run later, inside the loop.
    const std::vector<Case> cases = {
        {"an http endpoint",
         [&] {
             configure(server.url(u"/cardpp/v1/ocridcard"_s).replace(u"https:"_s, u"http:"_s), {}, Key,
                       Secret);
         },
         {u"身份证识别服务的地址必须是https地址，请在Config.ini的[身份证识别]中设置！"_s},
         0},
        {"no endpoint",
         [&] { configure({}, {}, Key, Secret); },
         {u"身份证识别服务的地址必须是https地址，请在Config.ini的[身份证识别]中设置！"_s},
         0},
        {"no secret",
         [&] { configure(server.url(u"/cardpp/v1/ocridcard"_s), {}, Key, {}); },
         {u"身份证识别服务的接口密钥没有设置！"_s},
         0},
        {"no network", [&] { online = false; }, {u"系统没有连接互联网！"_s}, 0},
        {"the probe fails",
         [&] { configure(server.url(u"/cardpp/v1/ocridcard"_s), closedProbe, Key, Secret); },
         {u"断网状态不能使用该功能！"_s, readFailed},
         0},
        {"not JSON", [&] { reply = "<html>503 busy</html>"; }, {u"身份证识别服务返回的数据无法识别！"_s}, 1},
        {"cut off JSON", [&] { reply = reply.left(60); }, {u"身份证识别服务返回的数据无法识别！"_s}, 1},
        {"an error reply without name",
         [&] { reply = R"({"error_message": "IMAGE_ERROR_UNSUPPORTED_FORMAT"})"; },
         {readFailed},
         1},
        {"an empty reply", [&] { reply.clear(); }, {readFailed}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first restores a working setup, so that the case's own change is the only
        // thing wrong and nothing carries over from the round before.
        reply = RecordedReply();
        online = true;
        configure(server.url(u"/cardpp/v1/ocridcard"_s), server.url(u"/"_s), Key, Secret);
        c.arrange();
        ui.clearMessages();
        // The server's list grows over the whole test, so the case's share is the difference from
        // this count.
        const std::size_t before = server.requests().size();
        auto w = windowWithPicture(picturePath);
        w->ui().按钮_读取数据->click();
        EXPECT_EQ(messageTexts(), c.messages);
        EXPECT_EQ(int(server.requests().size() - before), c.requests);
        // Each of the six boxes shows "*" as long as no card has been read.
        EXPECT_EQ(boxes(*w), QStringList(6, u"*"_s));
        EXPECT_FALSE(w->ui().按钮_保存数据->isEnabled());
    }
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
}

// A successful read leaves its result in shared state beyond the window. This case checks that a
// later failure does not show or save that old card.
TEST_P(IdCardTest, AFailedProbeAfterAnEarlierCardFillsNothingFromThatCard) {
    auto first = windowWithPicture(picturePath);
    first->ui().按钮_读取数据->click();
    ASSERT_EQ(boxes(*first).value(0), u"张三"_s);
    // Destroying the first window leaves only the shared recognition result as a way for its data
    // to reach the second.
    first.reset();

    configure(server.url(u"/cardpp/v1/ocridcard"_s),
              u"https://127.0.0.1:%1/"_s.arg(LoopbackHttpServer::ClosedPort()), Key, Secret);
    auto second = windowWithPicture(picturePath);
    second->ui().按钮_读取数据->click();
    // The failed probe gives two messages: one for the missing network, then the one for the
    // failed read.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].title, u"身份证识别系统"_s);
    EXPECT_EQ(boxes(*second), QStringList(6, u"*"_s));
    EXPECT_FALSE(second->ui().按钮_保存数据->isEnabled());
    // click() does nothing on a disabled button, so target must stay empty.
    second->ui().按钮_保存数据->click();
    EXPECT_TRUE(target.text().isEmpty());
}

TEST_P(IdCardTest, APictureFileOverTwoMegabytesIsRefused) {
    // 1024 x 819 x 3 bytes of bitmap: 2.40 MB.
    const QString accepted = writePicture(u"in/2.4.bmp"_s, QSize(1024, 819), "BMP");
    // The pixels take 2515968 bytes; with the bitmap header that is about 2.3995 MB, well within
    // the tolerance of 0.01.
    ASSERT_LT(std::abs(double(QFileInfo(accepted).size()) / 1048576.0 - 2.4), 0.01);
    // 2621440 / 1048576 is exactly 2.5 and the next file is about 2.6 MB; both are refused while
    // 2.40 passes. The bytes are no picture either, yet the size message appears, so the size is
    // judged before the content.
    folder.write(u"in/2.5.jpg"_s, QByteArray(2621440, 'x'));
    folder.write(u"in/2.6.jpg"_s, QByteArray(2726298, 'x'));
    struct Case {
        QString path;
        bool loaded;
    };
    for (const Case &c : {Case{accepted, true}, Case{folder.file(u"in/2.5.jpg"_s), false},
                          Case{folder.file(u"in/2.6.jpg"_s), false}}) {
        ui.clearMessages();
        auto w = windowWithPicture(c.path);
        EXPECT_EQ(w->ui().按钮_读取数据->isEnabled(), c.loaded) << c.path.toStdString();
        EXPECT_EQ(ui.lastMessage(), c.loaded ? QString() : u"图片大于2M，无法操作！"_s)
            << c.path.toStdString();
    }
    ui.clearMessages();
    // Small enough to pass the size check, so this file reaches decoding and gets the other
    // message.
    folder.write(u"in/fake.png"_s, "not a picture");
    auto w = windowWithPicture(folder.file(u"in/fake.png"_s));
    EXPECT_EQ(ui.lastMessage(), u"图片无法读取！"_s);
    EXPECT_FALSE(w->ui().按钮_读取数据->isEnabled());
}

// Each snapshot lands under the same file name, so a window that compared paths or reused a cached
// picture would miss the second one.
TEST_P(IdCardTest, EachCameraSnapshotIsLoadedEvenUnderTheSamePath) {
    ui.onModal(u"视频捕捉"_s, &CaptureTest::TakeSnapshot);
    IdCardWindow w(&target);
    w.ui().按钮_身份证拍照->click();
    ASSERT_TRUE(w.ui().按钮_读取数据->isEnabled()) << ui.lastMessage().toStdString();
    EXPECT_EQ(QImage::fromData(w.picture()).size(), camera.frameSize);
    // A different frame size makes the second snapshot distinguishable from the first.
    camera.frameSize = QSize(200, 120);
    w.ui().按钮_身份证拍照->click();
    EXPECT_EQ(QImage::fromData(w.picture()).size(), QSize(200, 120));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(IdCardTest, ThePatientsModuleWindowIsFilledFromARecognisedCard) {
    // The openers are shared by the whole process, so the test keeps a copy before
    // RegisterPatientCaptureWindows() changes them.
    const ToolWindowOpeners saved = toolWindowOpeners();
    RegisterPatientCaptureWindows();
    // Plays the whole recognition when the card window opens. It runs inside the click on 按钮_扫描
    // below, and its return value becomes the result of the modal window.
    ui.onModal(u"身份证识别"_s, [&](QDialog &d) {
        auto &w = static_cast<IdCardWindow &>(d);
        ui.queueFile(picturePath);
        w.ui().按钮_身份证图片->click();
        w.ui().按钮_读取数据->click();
        w.ui().按钮_保存数据->click();
        return w.result();
    });
    ModuleWindowParameters p;
    p.title = u"患者管理"_s;
    p.moduleId = u"1"_s;
    p.scanFlag = true;
    ModuleWindow patients(p);
    patients.ui().按钮_扫描->click();
    // Restored before the checks, because a failing ASSERT leaves the function at once and would
    // otherwise skip this line.
    toolWindowOpeners() = saved;

    // The module window names its inputs by a prefix and the field's name. findChild gives null
    // for a field the module lacks, hence the ASSERT before the first use.
    const auto edit = [&](const QString &field) {
        return patients.findChild<QLineEdit *>(u"编辑框_"_s + field);
    };
    const auto combo = [&](const QString &field) {
        return patients.findChild<QComboBox *>(u"组合框_"_s + field);
    };
    ASSERT_TRUE(edit(u"姓名"_s)) << "the shipped patients module";
    EXPECT_EQ(edit(u"姓名"_s)->text(), u"张三"_s);
    // Filling the name also fills its short form, the initials of the pinyin: zhang san becomes
    // zs.
    EXPECT_EQ(edit(u"姓名简拼"_s)->text(), u"zs"_s);
    EXPECT_EQ(combo(u"性别"_s)->currentText(), u"男"_s);
    EXPECT_EQ(combo(u"民族"_s)->currentText(), u"汉"_s);
    EXPECT_EQ(edit(u"身份证号"_s)->text(), u"110101199001020011"_s);
    EXPECT_EQ(edit(u"住址"_s)->text(), u"岚溪镇建设路12号"_s);
}

INSTANTIATE_TEST_SUITE_P(Databases, IdCardTest, AllDatabases(), DatabaseName);

TEST(IdCardReplyTest, TheFirstStringOfEachKeyInDocumentOrderAndNothingFromAnythingElse) {
    struct Case {
        const char *what;
        QByteArray reply;
        // nullopt means that the reply is refused as a whole. A list of empty texts means valid
        // JSON in which no wanted key had a string value.
        std::optional<QStringList> fields; // name, gender, ethnic, birthday, address, id number
    };
    // The ethnic group is read from the key "race". A key whose value is an object or a number is
    // passed over, and a string in an array does not count as a key even when it is spelled like
    // one.
    const std::vector<Case> cases = {
        {"spaced separators", R"({"cards": [{"name": "\u5f20\u4e09", "gender": "\u7537"}]})",
         QStringList{u"张三"_s, u"男"_s, {}, {}, {}, {}}},
        {"no blank after the colon", R"({"name":"Li","race":"Hui","address":"a \"quoted\" street"})",
         QStringList{u"Li"_s, {}, u"Hui"_s, {}, u"a \"quoted\" street"_s, {}}},
        {"the first occurrence wins", R"({"cards":[{"name":"A"},{"name":"B"}]})",
         QStringList{u"A"_s, {}, {}, {}, {}, {}}},
        {"a key whose value is no string",
         R"({"name":{"first":"x"},"id_card_number":110,"birthday":"2000-1-2"})",
         QStringList{{}, {}, {}, u"2000-1-2"_s, {}, {}}},
        {"a value named like a key", R"(["name","gender"])", QStringList{{}, {}, {}, {}, {}, {}}},
        {"not JSON", "name\": \"x\"", std::nullopt},
        {"trailing bytes", R"({"name":"x"} tail)", std::nullopt},
        {"invalid UTF-8", "{\"name\":\"\xff\"}", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<IdCardFields> f = ParseIdCardReply(c.reply);
        // Stops on a mismatch, so inside the if below c.fields is sure to hold a value.
        ASSERT_EQ(f.has_value(), c.fields.has_value()) << c.what;
        if (f) {
            EXPECT_EQ((QStringList{f->name, f->gender, f->ethnic, f->birthday, f->address, f->idNumber}),
                      *c.fields)
                << c.what;
        }
    }
    // Deep nesting is walked without recursion.
    EXPECT_TRUE(ParseIdCardReply(QByteArray(100000, '[') + QByteArray(100000, ']')).has_value());
}

TEST(IdCardSettingsTest, TheKeyAndSecretAreStoredEnciphered) {
    ProgramFolder folder;
    ASSERT_TRUE(
        SaveIdCardServiceSettings({u"https://ocr.example/cardpp/v1/ocridcard"_s, u""_s, Key, Secret}));
    // Looks at the raw bytes of the file, since reading through the settings functions would
    // return the deciphered texts.
    const QByteArray ini = folder.read(u"Config.ini"_s);
    EXPECT_FALSE(ini.contains(Key.toLatin1()));
    EXPECT_FALSE(ini.contains(Secret.toLatin1()));
    const IdCardServiceSettings read = LoadIdCardServiceSettings();
    EXPECT_EQ(read.apiKey, Key);
    EXPECT_EQ(read.apiSecret, Secret);
    EXPECT_EQ(read.endpoint, u"https://ocr.example/cardpp/v1/ocridcard"_s);
    for (const auto &[url, https] : std::vector<std::pair<QString, bool>>{{u"https://a.b/x"_s, true},
                                                                          {u"HTTPS://a.b"_s, true},
                                                                          {u"http://a.b/x"_s, false},
                                                                          {u"https:///x"_s, false},
                                                                          {u"ftp://a.b"_s, false},
                                                                          {u""_s, false}})
        EXPECT_EQ(IsHttpsAddress(url), https) << url.toStdString();
}

} // namespace
