// The update's checks and steps without the window: the signed manifest, the archive's
// entries, unpacking into the staging folder and the install that puts everything back on a
// failure.
#include "update_fixture.h"

#include "platform/ini.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace Qt::StringLiterals;

namespace {

// Sixty-four hex digits, the length of a SHA-256 digest: 32 bytes at two digits each. No archive
// stands behind it, as the manifest tests only read the text and download nothing.
const QString kSha = QString(64, u'a');

// The version 1.1.0 and the notice come from the defaults of ManifestFields; link, program and
// sha256 default to empty and have to be filled here. The refusal tests start from this record and
// change one thing, so a refusal can be put down to that change.
ManifestFields GoodFields() {
    ManifestFields f;
    f.link = u"https://updates.example/clinic-1.1.0.zip"_s;
    f.program = u"clinic"_s;
    f.sha256 = kSha;
    return f;
}

// Generates a fresh Ed25519 key on every call, so its signatures cannot verify against the public
// key kept with the tests. The result is unencrypted PEM text, the same form the key files are
// read in.
QByteArray OtherPrivateKey() {
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    // The pointer returned leads into the BIO's own buffer. The QByteArray has to copy the bytes
    // before BIO_free releases them.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

TEST(UpdateManifestTest, ASignedManifestGivesTheUpdateRecord) {
    const ManifestResult result = ReadSignedManifest(Signed(GoodFields()), TestPublicKey());
    // This has to be an ASSERT: the lines below dereference result.info, which is empty after a
    // refusal.
    ASSERT_TRUE(result.info) << result.problem.toStdString();
    EXPECT_EQ(result.info->newVersion, u"1.1.0"_s);
    // The literal holds a backslash and the letter n, two characters and not a line break. Reading
    // the manifest must leave them as they are; the window turns them into a line break when it
    // shows the notice.
    EXPECT_EQ(result.info->notice, u"修复\\n改进"_s);
    EXPECT_EQ(result.info->link, u"https://updates.example/clinic-1.1.0.zip"_s);
    EXPECT_EQ(result.info->program, u"clinic"_s);
    EXPECT_EQ(result.info->sha256, kSha);
    EXPECT_EQ(result.info->restart, 0);
}

TEST(UpdateManifestTest, AManifestThatIsNotTheSignedOneIsRefused) {
    const QByteArray good = Signed(GoodFields());
    JsonObject tampered;
    ASSERT_TRUE(tampered.Parse(QString::fromUtf8(good)));
    // The envelope carries the manifest as a text value inside its JSON, so the inner text can be
    // changed while the signature beside it stays the old one. The replacement hits only the link,
    // where clinic-1.1.0.zip becomes clinic-1.1.1.zip; the version 1.1.0 is not followed by .zip
    // and is left alone.
    QString text = tampered.GetText(u"manifest"_s);
    tampered.SetValue(u"manifest"_s, text.replace(u"1.1.0.zip"_s, u"1.1.1.zip"_s));
    JsonObject noSignature;
    noSignature.SetValue(u"manifest"_s, ManifestText(GoodFields()));
    struct Case {
        const char *what;
        QByteArray envelope, key;
    };
    // The cases break the chain at different places: the signed text, the signer, the missing
    // signature, the key handed in and the envelope's form. The two key cases use the good
    // envelope, so there the refusal can only come from the key.
    const Case cases[] = {
        {"a changed link", tampered.ToText().toUtf8(), TestPublicKey()},
        {"signed with another key", SignedManifestEnvelope(ManifestText(GoodFields()), OtherPrivateKey()),
         TestPublicKey()},
        {"no signature", noSignature.ToText().toUtf8(), TestPublicKey()},
        {"no key built in", good, {}},
        {"a key that is no public key", good, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"},
        {"no JSON", "<html>404</html>", TestPublicKey()},
        {"the bare manifest", ManifestText(GoodFields()).toUtf8(), TestPublicKey()},
    };
    for (const Case &c : cases) {
        const ManifestResult result = ReadSignedManifest(c.envelope, c.key);
        EXPECT_FALSE(result.info) << c.what;
        // A refusal has two halves: no record, and a problem text to show. Checking only the first
        // would let a silent refusal through.
        EXPECT_FALSE(result.problem.isEmpty()) << c.what;
    }
}

TEST(UpdateManifestTest, SignedFieldsThatCannotBeAnUpdateAreRefused) {
    // Takes a copy of the good fields, applies one change and returns the copy. The results are
    // then signed with the right key, so the signature holds and only the checks on the fields
    // themselves can refuse them.
    const auto with = [](auto change) {
        ManifestFields f = GoodFields();
        change(f);
        return f;
    };
    struct Case {
        const char *what;
        ManifestFields fields;
    };
    // A valid signature does not excuse a bad field. The program must not climb out of the folder,
    // be absolute, or name the data folder or the settings file; config.INI shows that the last
    // comparison ignores case.
    const Case cases[] = {
        {"an empty version", with([](ManifestFields &f) { f.version.clear(); })},
        {"a version that is no version", with([](ManifestFields &f) { f.version = u"最新"_s; })},
        {"a version with a command", with([](ManifestFields &f) { f.version = u"1.1; rm -rf /"_s; })},
        {"a link of another scheme", with([](ManifestFields &f) { f.link = u"file:///etc/passwd"_s; })},
        {"no link", with([](ManifestFields &f) { f.link.clear(); })},
        {"no digest", with([](ManifestFields &f) { f.sha256.clear(); })},
        {"a short digest", with([](ManifestFields &f) { f.sha256 = u"abc"_s; })},
        {"a program outside the folder", with([](ManifestFields &f) { f.program = u"../bin/sh"_s; })},
        {"a program by absolute path", with([](ManifestFields &f) { f.program = u"/bin/sh"_s; })},
        {"a program in data", with([](ManifestFields &f) { f.program = u"data"_s; })},
        {"Config.ini as the program", with([](ManifestFields &f) { f.program = u"config.INI"_s; })},
    };
    for (const Case &c : cases) {
        const ManifestResult result = ReadSignedManifest(Signed(c.fields), TestPublicKey());
        EXPECT_FALSE(result.info) << c.what;
        EXPECT_FALSE(result.problem.isEmpty()) << c.what;
    }
    // The counterpart to the refusals: an empty program passes, while an empty version, link or
    // digest does not. It means that nothing is started after the install.
    EXPECT_TRUE(
        ReadSignedManifest(Signed(with([](ManifestFields &f) { f.program.clear(); })), TestPublicKey()).info)
        << "no program to start is allowed";
    // Hex digits mean the same in either case, so sixty-four capital A's must be accepted as
    // readily as small ones.
    EXPECT_TRUE(ReadSignedManifest(Signed(with([](ManifestFields &f) { f.sha256 = f.sha256.toUpper(); })),
                                   TestPublicKey())
                    .info);
}

// An empty record stands for no update and must not count as different from 1.0.0. After that the
// same version gives no offer and 1.1.0 against 1.0.0 gives one.
TEST(UpdateManifestTest, OnlyANonEmptyDifferentVersionIsOffered) {
    UpdateInfo info;
    EXPECT_FALSE(OffersNewVersion(info, u"1.0.0"_s));
    info.newVersion = u"1.0.0"_s;
    EXPECT_FALSE(OffersNewVersion(info, u"1.0.0"_s));
    info.newVersion = u"1.1.0"_s;
    EXPECT_TRUE(OffersNewVersion(info, u"1.0.0"_s));
}

// CheckForUpdate takes no key as an argument, unlike ReadSignedManifest, so the fixture swaps the
// trusted key for the whole test. The loopback server records its requests, which lets a test
// prove that none was sent.
class UpdateCheckTest : public ProgramTest {
  protected:
    void SetUp() override { TrustUpdateKeyForTests(TestPublicKey()); }
    // The trusted key and the environment variable belong to the process and outlive the fixture.
    // Left in place, they would give later tests an address and a key they did not set.
    void TearDown() override {
        TrustUpdateKeyForTests({});
        qunsetenv("CLINIC_UPDATE_URL");
    }
    LoopbackHttpServer server;
};

TEST_F(UpdateCheckTest, TheManifestComesFromTheConfiguredAddressOrNowhere) {
    // The good manifest is served before any address is configured. The empty record and the empty
    // request list below therefore come from the missing address and not from a server with
    // nothing to give.
    server.reply("/manifest", ServedReply::Json(Signed(GoodFields())));
    EXPECT_EQ(CheckForUpdate(), u""_s) << "nothing configured: no update and no problem";
    EXPECT_TRUE(updateInfo().newVersion.isEmpty());
    EXPECT_TRUE(server.requests().empty());

    qputenv("CLINIC_UPDATE_URL", server.url(u"/manifest"_s).toUtf8());
    EXPECT_EQ(CheckForUpdate(), u""_s);
    EXPECT_EQ(updateInfo().newVersion, u"1.1.0"_s);

    // Config.ini wins over the environment.
    ASSERT_TRUE(
        WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"更新地址"_s, server.url(u"/missing"_s)));
    // The environment variable still points at the good manifest, so a problem here also shows
    // that a failing address in Config.ini does not fall back to the variable.
    EXPECT_FALSE(CheckForUpdate().isEmpty());
    EXPECT_TRUE(updateInfo().newVersion.isEmpty()) << "the record is emptied first";
    EXPECT_EQ(server.requests().back().path, "/missing");

    // The version 9.9 appears nowhere else, and the manifest is well formed apart from its signer.
    // The exact message expected below tells a bad signature from a failed download.
    ManifestFields other = GoodFields();
    other.version = u"9.9"_s;
    server.reply("/forged",
                 ServedReply::Json(SignedManifestEnvelope(ManifestText(other), OtherPrivateKey())));
    ASSERT_TRUE(
        WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"更新地址"_s, server.url(u"/forged"_s)));
    EXPECT_EQ(CheckForUpdate(), u"更新信息的签名无效，已拒绝"_s);
    EXPECT_TRUE(updateInfo().newVersion.isEmpty());
}

TEST(ArchiveEntryTest, EntriesOutsideTheProgramOrOverTheDataAreRefused) {
    struct Case {
        QString name;
        bool link, allowed;
    };
    // The names are matched whole and without regard to case: config.ini.sample is allowed, while
    // CONFIG.INI and Data/Fr/发票.fr3 are not. The bare name data is refused too, since a file of
    // that name would stand where the folder belongs. The entry bin/clinic has a harmless name and
    // is refused only because it is a link.
    const Case cases[] = {
        {u"new.exe"_s, false, true},
        {u"lib/libOrmareport.so"_s, false, true},
        {u"文档/说明.txt"_s, false, true},
        {u"plugins/"_s, false, true},
        {u"config.ini.sample"_s, false, true},
        {u"../x"_s, false, false},
        {u"a/../../x"_s, false, false},
        {u"/etc/passwd"_s, false, false},
        {u"C:/Windows/x"_s, false, false},
        {u"..\\x"_s, false, false},
        {u"Config.ini"_s, false, false},
        {u"CONFIG.INI"_s, false, false},
        {u"data/data.db"_s, false, false},
        {u"Data/Fr/发票.fr3"_s, false, false},
        {u"data"_s, false, false},
        {u"./new.exe"_s, false, false},
        {u"a//b"_s, false, false},
        {u"update.temp"_s, false, false},
        {u"bin/clinic"_s, true, false},
        {u""_s, false, false},
        {u"a\nb"_s, false, false},
    };
    // ArchiveEntryProblem returns an empty text for an entry that may be unpacked, so emptiness is
    // compared directly with the expected permission.
    for (const Case &c : cases)
        EXPECT_EQ(ArchiveEntryProblem(c.name, c.link).isEmpty(), c.allowed) << c.name.toStdString();
}

class UnpackTest : public ProgramTest {
  protected:
    QString archive() const { return folder.file(u"update.temp"_s); }
    QString staging() const { return folder.file(u"update.staging"_s); }
    std::vector<int> progress;
    // Handed to UnpackUpdate as its progress callback. It keeps the values in the order they
    // arrive, so a test can check the whole sequence and not just the last one.
    std::function<void(int)> record = [this](int p) { progress.push_back(p); };
};

TEST_F(UnpackTest, AGoodArchiveLandsInTheStagingFolderWithItsModes) {
    // The entries cover a program with the executable bit, a folder, a plain file, and a file made
    // without Unix modes whose name and content are not ASCII.
    ASSERT_TRUE(WriteArchive(archive(), {{u"new.exe"_s, "new program", 0755},
                                         {u"lib/"_s, {}, 0755},
                                         {u"lib/libx.so"_s, "library", 0644},
                                         {u"说明.txt"_s, "说明", 0}}));
    const UpdateStep step = UnpackUpdate(archive(), staging(), record);
    ASSERT_TRUE(step.ok) << step.problem.toStdString();
    // The content lands in the files subfolder of the staging folder, not directly in it.
    EXPECT_EQ(ReadAll(staging() + u"/files/new.exe"_s), "new program");
    EXPECT_EQ(ReadAll(staging() + u"/files/lib/libx.so"_s), "library");
    EXPECT_EQ(ReadAll(staging() + u"/files/说明.txt"_s), u"说明"_s.toUtf8());
    EXPECT_TRUE(QFileInfo(staging() + u"/files/new.exe"_s).isExecutable());
    EXPECT_FALSE(QFileInfo(staging() + u"/files/lib/libx.so"_s).isExecutable());
    // Progress counts entries, not bytes: four entries give steps of 25, and the folder lib/
    // counts as one although it has no data.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(UnpackTest, OneBadEntryRefusesTheWholeArchiveBeforeAnythingIsWritten) {
    // The offending entry is the last in each list, because the loop looks for entries.back().name
    // in the problem text. Where a good new.exe comes first, a check made entry by entry during
    // unpacking would already have written it. In the last case the data is the link's target.
    const std::vector<ArchiveEntry> bad[] = {
        {{u"new.exe"_s, "x"}, {u"../escaped"_s, "x"}},
        {{u"new.exe"_s, "x"}, {u"/tmp/escaped-update-test"_s, "x"}},
        {{u"new.exe"_s, "x"}, {u"data/data.db"_s, "empty"}},
        {{u"Config.ini"_s, "[System]\nData=x"}},
        {{u"new.exe"_s, "x"}, {u"link"_s, "/etc/passwd", 0777, true}},
    };
    for (const auto &entries : bad) {
        // The vector is shared by all rounds. Without clearing it, progress reported in one round
        // would also fail the rounds after it.
        progress.clear();
        ASSERT_TRUE(WriteArchive(archive(), entries));
        const UpdateStep step = UnpackUpdate(archive(), staging(), record);
        EXPECT_FALSE(step.ok) << entries.back().name.toStdString();
        EXPECT_TRUE(step.problem.contains(entries.back().name)) << step.problem.toStdString();
        EXPECT_FALSE(QFileInfo::exists(staging())) << "nothing unpacked";
        EXPECT_TRUE(progress.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"escaped"_s)));
    EXPECT_FALSE(QFileInfo::exists(u"/tmp/escaped-update-test"_s));
}

TEST_F(UnpackTest, ADamagedOrForeignArchiveIsRefused) {
    ASSERT_TRUE(WriteArchive(archive(), {{u"new.exe"_s, QByteArray(5000, 'p')}}));
    // The name new.exe has 7 bytes, so offset 40 is the fourth byte of the compressed data. The
    // headers and the entry's name stay intact, so the name gives no reason to refuse and the
    // damage only comes to light when the data is read.
    QByteArray bytes = ReadAll(archive());
    // Flip a byte of the compressed data (after the 30-byte local header and the name).
    bytes[30 + 7 + 3] = char(bytes[30 + 7 + 3] ^ 0x55);
    folder.write(u"update.temp"_s, bytes);
    EXPECT_FALSE(UnpackUpdate(archive(), staging(), record).ok);
    EXPECT_FALSE(QFileInfo::exists(staging())) << "nothing half unpacked stays";
    // Stands for an error page saved in place of the archive: the file exists and can be read but
    // has no zip structure.
    folder.write(u"update.temp"_s, "<html>not found</html>");
    EXPECT_FALSE(UnpackUpdate(archive(), staging(), record).ok);
    ASSERT_TRUE(WriteArchive(archive(), {}));
    EXPECT_FALSE(UnpackUpdate(archive(), staging(), record).ok) << "an empty archive";
}

// These tests begin where unpacking ends: SetUp builds an old program folder and a filled staging
// folder, and the tests then install from one into the other.
class InstallTest : public ProgramTest {
  protected:
    void SetUp() override {
        folder.write(u"clinic"_s, "old program");
        folder.write(u"lib/libx.so"_s, "old library");
        folder.write(u"keep.txt"_s, "kept");
        folder.write(u"data/data.db"_s, "the clinic's records");
        ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"System"_s, u"Version"_s, u"1.0.0"_s));
        // The three entries cover the cases of a move: new.exe takes the name of the running
        // program, lib/libx.so replaces an old file, and plugins/a/p.so needs folders that do not
        // exist yet. The mode 0644 is deliberate: new.exe arrives without the executable bit, so
        // the install itself has to set it.
        ASSERT_TRUE(WriteArchive(folder.file(u"update.temp"_s), {{u"new.exe"_s, "new program", 0644},
                                                                 {u"lib/libx.so"_s, "new library", 0644},
                                                                 {u"plugins/a/p.so"_s, "plugin", 0644}}));
        ASSERT_TRUE(UnpackUpdate(folder.file(u"update.temp"_s), staging(), {}).ok);
        // Taken only after the version has been written, so that it holds the complete old
        // settings. expectOldFolder compares byte for byte and would notice a file that was
        // rewritten with the same values.
        config = ReadAll(folder.file(u"Config.ini"_s));
    }
    // The hook is set through a free function and is not part of the fixture. Left in place, it
    // would go on failing steps in later tests.
    void TearDown() override { SetUpdateStepHook({}); }
    QString staging() const { return folder.file(u"update.staging"_s); }
    // The state a failed install has to leave: old contents back, new folders removed and the
    // staging folder gone. The check on plugins works because SetUp never creates that folder.
    void expectOldFolder() {
        EXPECT_EQ(folder.read(u"clinic"_s), "old program");
        EXPECT_EQ(folder.read(u"lib/libx.so"_s), "old library");
        EXPECT_FALSE(QFileInfo::exists(folder.file(u"plugins"_s))) << "folders made for the update are gone";
        EXPECT_EQ(ReadAll(folder.file(u"Config.ini"_s)), config);
        EXPECT_EQ(folder.read(u"data/data.db"_s), "the clinic's records");
        EXPECT_FALSE(QFileInfo::exists(staging()));
    }
    QByteArray config;
};

TEST_F(InstallTest, TheStagedFilesReplaceTheProgramAndTheVersionIsWritten) {
    const UpdateStep step = InstallStagedUpdate(staging(), folder.path(), u"clinic"_s, u"1.1.0"_s);
    ASSERT_TRUE(step.ok) << step.problem.toStdString();
    EXPECT_EQ(folder.read(u"clinic"_s), "new program");
    EXPECT_TRUE(QFileInfo(folder.file(u"clinic"_s)).isExecutable());
    // The new program is moved to the name clinic, so no second copy may remain under its archive
    // name.
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"new.exe"_s)));
    EXPECT_EQ(folder.read(u"lib/libx.so"_s), "new library");
    EXPECT_EQ(folder.read(u"plugins/a/p.so"_s), "plugin");
    EXPECT_EQ(folder.read(u"keep.txt"_s), "kept");
    EXPECT_EQ(folder.read(u"data/data.db"_s), "the clinic's records");
    EXPECT_EQ(ReadIniValue(folder.file(u"Config.ini"_s), u"System"_s, u"Version"_s), u"1.1.0"_s);
    EXPECT_FALSE(QFileInfo::exists(staging()));
}

TEST_F(InstallTest, AFailureAtAnyStepPutsEveryFileBack) {
    // The three steps stand for different kinds of undoing: an old file that was to be replaced, a
    // new file in newly made folders, and the version entry in Config.ini.
    for (const QString &failing : {u"move lib/libx.so"_s, u"move plugins/a/p.so"_s, u"version"_s}) {
        SCOPED_TRACE(failing.toStdString());
        // A failed install removes the staging folder, so each round needs it unpacked again.
        // Calling SetUp by hand also rewrites the old files, which keeps one round's result from
        // hiding the next one's.
        SetUp();
        // Returning false makes the step of that name fail, while the others go ahead. The name is
        // captured by value because the hook outlives the loop's round.
        SetUpdateStepHook([failing](const QString &step) { return step != failing; });
        const UpdateStep step = InstallStagedUpdate(staging(), folder.path(), u"clinic"_s, u"1.1.0"_s);
        EXPECT_FALSE(step.ok);
        EXPECT_FALSE(step.problem.isEmpty());
        expectOldFolder();
    }
}

TEST_F(InstallTest, AFolderWhereTheUpdateHasAFileIsNotReplaced) {
    // The old file has to go first, as mkpath cannot make a folder where a file already has the
    // name. expectOldFolder cannot be used afterwards, because it expects the old library at this
    // path.
    QFile::remove(folder.file(u"lib/libx.so"_s));
    QDir().mkpath(folder.file(u"lib/libx.so"_s));
    EXPECT_FALSE(InstallStagedUpdate(staging(), folder.path(), u"clinic"_s, u"1.1.0"_s).ok);
    EXPECT_EQ(folder.read(u"clinic"_s), "old program");
    EXPECT_TRUE(QFileInfo(folder.file(u"lib/libx.so"_s)).isDir());
}

} // namespace
