// The attachments window and its rows: imports from a file and from the camera, the owners kept
// apart, opening, deleting, saving and closing.
#include "capture_fixture.h"

#include "clinical/attachment_window.h"
#include "clinical/attachments.h"
#include "clinical/media_viewer_window.h"
#include "clinical/video_capture_window.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the window against a real database and the case's program folder. Grid row 0 is the header,
// so an empty list has RowCount 1 and data starts at row 1. The columns used here are 0 编号, 1
// stored name, 2 type, 3 remark, 4 the open link and 5 the delete link.
class AttachmentTest : public CaptureTest {
  protected:
    void TearDown() override {
        // The hook is set through a free function and outlives the test object, so a hook left in
        // place would make saves in later cases fail.
        SetAttachmentStepHook({});
        CaptureTest::TearDown();
    }
    std::unique_ptr<AttachmentWindow> open(const QString &kind, const QString &owner) {
        return std::make_unique<AttachmentWindow>(AttachmentRequest{kind, owner});
    }
    static GridControl &grid(AttachmentWindow &w) { return *w.ui().高级表格_内容; }
    // Emits the grid's signal directly, so the window need not be shown and no mouse position has
    // to be worked out.
    static void click(AttachmentWindow &w, int row, int column) { emit grid(w).cellClicked(row, column); }
    // The path must be queued before the click, because the file question is asked and answered
    // while the click runs.
    void importFile(AttachmentWindow &w, const QString &path) {
        ui.queueFile(path);
        w.ui().超级按钮_增加一行->click();
    }
    // The stored rows of an owner: "附件名称|文件类型|备注".
    QStringList stored(const QString &kind, qint64 owner) {
        // An owner is the pair of 对应ID and 对应表名. The order by 编号 gives the rows a fixed order, so
        // tests can compare whole lists.
        return rows(
            u"select 附件名称,文件类型,备注 from _Attachment where 对应ID=? and 对应表名=? order by 编号"_s,
            {owner, kind});
    }
    // The result is relative to the program folder; pass it through folder.file() where a full
    // path is needed.
    QString attachment(const QString &name) { return u"data/附件/"_s + name; }
};

TEST_P(AttachmentTest, AnImportedFileIsCopiedUnderAStampedNameAndSavedForItsOwner) {
    folder.write(u"scans/report.pdf"_s, "pdf bytes");
    auto w = open(u"处方"_s, u"5"_s);
    importFile(*w, folder.file(u"scans/report.pdf"_s));
    importFile(*w, folder.file(u"scans/report.pdf"_s));
    ASSERT_EQ(grid(*w).RowCount(), 3);
    const QString first = grid(*w).CellText(1, 1), second = grid(*w).CellText(2, 1);
    // The fixture sets the clock to 2026-12-31 09:03:05. The stamp joins the parts without
    // padding: 2026, 12, 31, 9, 3, 5 gives 20261231935.
    EXPECT_EQ(first, u"20261231935.pdf"_s) << "the compact stamp and the extension";
    EXPECT_NE(first, second) << "two imports in one second keep two files";
    EXPECT_EQ(folder.read(attachment(first)), "pdf bytes");
    EXPECT_EQ(folder.read(attachment(second)), "pdf bytes");
    EXPECT_TRUE(folder.exists(u"scans/report.pdf"_s)) << "the source stays";
    EXPECT_EQ(grid(*w).CellText(1, 0), u""_s) << "not saved yet";
    EXPECT_EQ(grid(*w).CellText(1, 2), u"pdf"_s);
    EXPECT_EQ(grid(*w).CellText(1, 4), u"查看附件"_s);
    EXPECT_TRUE(w->hasUnsavedRows());

    // The apostrophe checks that a remark reaches the database unchanged and does not break the
    // SQL statement.
    grid(*w).SetCell(1, 3, u"化验单'一"_s);
    w->ui().超级按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"保存成功！"_s);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(stored(u"处方"_s, 5), (QStringList{first + u"|pdf|化验单'一"_s, second + u"|pdf|"_s}));

    // A second window reads the list back from the database, where the rows have received their
    // 编号.
    auto again = open(u"处方"_s, u"5"_s);
    EXPECT_EQ(grid(*again).RowCount(), 3);
    EXPECT_GT(grid(*again).CellText(1, 0).toLongLong(), 0) << "saved rows show their 编号";
}

TEST_P(AttachmentTest, ACameraSnapshotBecomesAnAttachmentThatTheViewerShows) {
    // The script is registered first because the camera window is modal: it opens, is played and
    // closes inside the click on 超级按钮_拍照.
    ui.onModal(u"视频捕捉"_s, &CaptureTest::TakeSnapshot);
    auto w = open(u"患者管理"_s, u"7"_s);
    w->ui().超级按钮_拍照->click();
    ASSERT_EQ(grid(*w).RowCount(), 2) << ui.lastMessage().toStdString();
    const QString name = grid(*w).CellText(1, 1);
    EXPECT_EQ(grid(*w).CellText(1, 2), u"bmp"_s);
    EXPECT_FALSE(folder.exists(u"pai.bmp"_s)) << "the snapshot moved into the attachments";
    const QImage snapshot(folder.file(attachment(name)), "BMP");
    EXPECT_EQ(snapshot.size(), camera.frameSize);

    QImage shown;
    ui.onModal(u"查看媒体"_s, [&](QDialog &viewer) {
        auto &v = static_cast<MediaViewerWindow &>(viewer);
        shown = v.picture().toImage();
        EXPECT_TRUE(v.windowState() & Qt::WindowMaximized);
        // The picture keeps 14 pixels at the left, top and right (28 = 2 x 14); of the 56 pixels
        // taken from the height, 14 lie above and 42 below.
        EXPECT_EQ(v.ui().图片框1->geometry(), QRect(14, 14, v.width() - 28, v.height() - 56));
        EXPECT_FALSE(v.ui().图片框1->pixmap().isNull());
        return int(QDialog::Accepted);
    });
    click(*w, 1, 4);
    // The viewer's pixmap may use another pixel format than the file, so both sides are converted
    // before the pixels are compared.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB888), snapshot.convertToFormat(QImage::Format_RGB888));
    w->ui().超级按钮_保存->click();
    EXPECT_EQ(stored(u"患者管理"_s, 7), QStringList{name + u"|bmp|"_s});
}

TEST_P(AttachmentTest, AFailedCopyAddsNoRowAndLeavesNoFile) {
    // A plain file occupies the path of the attachments folder, so the folder cannot be created
    // and the copy has to fail.
    folder.write(u"data/附件"_s, "a file where the folder should be");
    folder.write(u"scans/a.png"_s, "png");
    auto w = open(u"处方"_s, u"5"_s);
    importFile(*w, folder.file(u"scans/a.png"_s));
    EXPECT_EQ(ui.lastMessage(), u"操作失败！"_s);
    EXPECT_EQ(ui.messages().back().title, u"提示"_s);
    EXPECT_EQ(grid(*w).RowCount(), 1);

    // The camera import meets the same obstacle. Its source is removed only after a successful
    // copy, so here the snapshot must still exist.
    ui.onModal(u"视频捕捉"_s, &CaptureTest::TakeSnapshot);
    w->ui().超级按钮_拍照->click();
    EXPECT_EQ(grid(*w).RowCount(), 1);
    EXPECT_TRUE(folder.exists(u"pai.bmp"_s)) << "a snapshot that could not be copied stays";
    EXPECT_FALSE(w->hasUnsavedRows());
}

// Both owners use id 5 on purpose, so only 对应表名 tells their rows apart.
TEST_P(AttachmentTest, AVisitAndAPatientWithTheSameIdKeepTheirAttachmentsApart) {
    folder.write(u"in/visit.jpg"_s, "visit");
    folder.write(u"in/patient.doc"_s, "patient");
    auto visit = open(u"处方"_s, u"5"_s);
    importFile(*visit, folder.file(u"in/visit.jpg"_s));
    visit->ui().超级按钮_保存->click();
    auto patient = open(u"患者管理"_s, u"5"_s);
    EXPECT_EQ(grid(*patient).RowCount(), 1) << "the visit's file is not the patient's";
    importFile(*patient, folder.file(u"in/patient.doc"_s));
    patient->ui().超级按钮_保存->click();

    EXPECT_EQ(stored(u"处方"_s, 5).size(), 1);
    EXPECT_EQ(stored(u"患者管理"_s, 5).size(), 1);
    // Saving the visit's list again replaces only the visit's rows.
    auto visitAgain = open(u"处方"_s, u"5"_s);
    ASSERT_EQ(grid(*visitAgain).RowCount(), 2);
    visitAgain->ui().超级按钮_保存->click();
    EXPECT_EQ(stored(u"处方"_s, 5).size(), 1);
    // A save that cleared rows by 对应ID alone would have removed this one when the visit's list was
    // saved again.
    EXPECT_EQ(stored(u"患者管理"_s, 5), QStringList{grid(*patient).CellText(1, 1) + u"|doc|"_s});
}

TEST_P(AttachmentTest, ALinkOpensPicturesInTheViewerAndOtherFilesWithTheDesktop) {
    writePicture(u"in/a.png"_s, QSize(20, 10));
    // The bytes are no real JPEG. That does not matter here, as the choice between viewer and
    // desktop follows the stored type and this file is never decoded.
    folder.write(u"in/B.JPG"_s, "jpeg");
    folder.write(u"in/notes"_s, "no extension");
    auto w = open(u"处方"_s, u"9"_s);
    for (const QString &file : {u"in/a.png"_s, u"in/B.JPG"_s, u"in/notes"_s})
        importFile(*w, folder.file(file));
    ASSERT_EQ(grid(*w).RowCount(), 4);
    // The three imports share one stamp, yet this one needs no change to stay unique: the earlier
    // names end in an extension, so the full names already differ.
    EXPECT_EQ(grid(*w).CellText(3, 1), u"20261231935"_s) << "no extension: the stamp alone";
    EXPECT_EQ(grid(*w).CellText(3, 2), u""_s);

    click(*w, 1, 4);
    click(*w, 2, 4);
    click(*w, 3, 4);
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"查看媒体"_s}) << "only the png goes to the viewer";
    ASSERT_EQ(ui.openedUrls().size(), 1u)
        << "the upper-case JPG goes to the desktop, the file without type nowhere";
    EXPECT_EQ(ui.openedUrls()[0],
              QUrl::fromLocalFile(folder.file(attachment(grid(*w).CellText(2, 1)))).toString());

    // With the file gone the row still exists, so the link has to report the missing file and the
    // count of opened addresses stays at 1.
    QFile::remove(folder.file(attachment(grid(*w).CellText(2, 1))));
    click(*w, 2, 4);
    EXPECT_EQ(ui.lastMessage(), u"附件文件不存在！"_s);
    EXPECT_EQ(ui.openedUrls().size(), 1u);
}

TEST_P(AttachmentTest, DeletingASavedRowAsksThenRemovesItsRowAndItsFileAtOnce) {
    folder.write(u"in/x.txt"_s, "x");
    auto first = open(u"处方"_s, u"3"_s);
    importFile(*first, folder.file(u"in/x.txt"_s));
    first->ui().超级按钮_保存->click();
    // stored() joins the cells with "|", so the part before the first one is the attachment's
    // name.
    const QString name = stored(u"处方"_s, 3).value(0).section(u'|', 0, 0);

    auto w = open(u"处方"_s, u"3"_s);
    const QString id = grid(*w).CellText(1, 0);
    // Answers are queued ahead of the click that raises the question. No must leave the row and
    // the file untouched.
    ui.queueAnswer(MessageAnswer::No);
    click(*w, 1, 5);
    EXPECT_EQ(ui.lastMessage(), u"您确认要删除编号为【"_s + id + u"】的数据吗！"_s);
    EXPECT_EQ(ui.messages().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(grid(*w).RowCount(), 2);
    EXPECT_TRUE(folder.exists(attachment(name)));

    ui.queueAnswer(MessageAnswer::Yes);
    click(*w, 1, 5);
    EXPECT_EQ(grid(*w).RowCount(), 1);
    EXPECT_FALSE(folder.exists(attachment(name)));
    EXPECT_TRUE(stored(u"处方"_s, 3).isEmpty()) << "gone before any 保存";
    // With the last data row gone, the current row falls back to the header, row 0.
    EXPECT_EQ(grid(*w).CurrentRow(), 0);
    EXPECT_FALSE(w->hasUnsavedRows());
}

TEST_P(AttachmentTest, AStoredNameThatLeavesTheFolderReachesNoFile) {
    folder.write(u"outside.txt"_s, "keep me");
    // The row is inserted directly because an import produces only stamped names. Seen from
    // data/附件, ../../outside.txt leads to outside.txt in the program folder, the file written
    // above.
    ASSERT_TRUE(
        conn.Execute(u"insert into _Attachment(附件名称,文件类型,备注,对应ID,对应表名) values(?,?,?,?,?)"_s,
                     {u"../../outside.txt"_s, u"txt"_s, u""_s, 4, u"处方"_s}));
    auto w = open(u"处方"_s, u"4"_s);
    click(*w, 1, 4);
    EXPECT_TRUE(ui.openedUrls().empty());
    ui.queueAnswer(MessageAnswer::Yes);
    click(*w, 1, 5);
    EXPECT_TRUE(folder.exists(u"outside.txt"_s));
    // Deleting still removes the database row although no file was touched, so such a row does not
    // stay in the list for good.
    EXPECT_TRUE(stored(u"处方"_s, 4).isEmpty());
}

TEST_P(AttachmentTest, UnsavedRowsAskBeforeClosingAndRefuseTheFrame) {
    folder.write(u"in/x.txt"_s, "x");
    auto w = open(u"处方"_s, u"3"_s);
    w->ui().超级按钮_退出->click();
    EXPECT_TRUE(ui.messages().empty()) << "nothing to lose: closes at once";
    EXPECT_EQ(w->result(), QDialog::Rejected);

    w = open(u"处方"_s, u"3"_s);
    // The window is shown because the checks below rely on isVisible(), which is false for a
    // window that was never shown.
    w->show();
    importFile(*w, folder.file(u"in/x.txt"_s));
    ui.queueAnswer(MessageAnswer::No);
    w->ui().超级按钮_退出->click();
    EXPECT_EQ(ui.lastMessage(), u"有未保存数据，是否仍然要关闭?"_s);
    EXPECT_TRUE(w->isVisible());
    // close() takes the same path as the frame's close button, unlike 超级按钮_退出, which asks first
    // and closes on Yes.
    w->close();
    EXPECT_TRUE(w->isVisible()) << "the frame cannot close it";
    ui.queueAnswer(MessageAnswer::Yes);
    w->ui().超级按钮_退出->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(stored(u"处方"_s, 3).isEmpty());

    // A remark typed into a saved row is unsaved too.
    auto saved = open(u"处方"_s, u"4"_s);
    importFile(*saved, folder.file(u"in/x.txt"_s));
    saved->ui().超级按钮_保存->click();
    saved = open(u"处方"_s, u"4"_s);
    // The model does not count the header, so its row 0 is grid row 1. setData stands for typing
    // into the cell, which has to mark the list as unsaved.
    GridModel &model = *grid(*saved).gridModel();
    EXPECT_TRUE(model.setData(model.index(0, 3), u"复查"_s, Qt::EditRole)) << "the remark column takes typing";
    EXPECT_TRUE(saved->hasUnsavedRows());
}

TEST_P(AttachmentTest, ASaveThatFailsHalfWayKeepsTheRowsThatWereThere) {
    folder.write(u"in/x.txt"_s, "x");
    auto w = open(u"处方"_s, u"8"_s);
    importFile(*w, folder.file(u"in/x.txt"_s));
    w->ui().超级按钮_保存->click();
    const QStringList before = stored(u"处方"_s, 8);

    w = open(u"处方"_s, u"8"_s);
    importFile(*w, folder.file(u"in/x.txt"_s));
    // Steps below 3 pass, so the save has already done part of its work when it stops. The stored
    // rows equalling the earlier list shows that this part was undone.
    SetAttachmentStepHook([](int step) { return step < 3; }); // the second insert fails
    w->ui().超级按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"保存失败！"_s);
    // The window keeps its rows as unsaved after the failure, so the user can try again without
    // importing anew.
    EXPECT_TRUE(w->hasUnsavedRows());
    EXPECT_EQ(stored(u"处方"_s, 8), before);
}

// The TEST_P cases run only through an instantiation; this one repeats them for each database that
// AllDatabases() supplies.
INSTANTIATE_TEST_SUITE_P(Databases, AttachmentTest, AllDatabases(), DatabaseName);

TEST(AttachmentNamesTest, TheExtensionComesFromTheFileNameAndStoredNamesStayInTheFolder) {
    // The extension is what follows the last point of the last path part. In scan.v2/README the
    // point belongs to the folder, so the result is empty; the case of JPG is kept.
    const std::vector<std::pair<QString, QString>> extensions = {
        {u"/home/u/scan.pdf"_s, u"pdf"_s}, {u"/home/u/scan.v2/README"_s, u""_s},
        {u"a.tar.gz"_s, u"gz"_s},          {u"/x/archive."_s, u""_s},
        {u"/x/.hidden"_s, u"hidden"_s},    {u"C:/图片/舌苔.JPG"_s, u"JPG"_s}};
    for (const auto &[path, extension] : extensions)
        EXPECT_EQ(FileExtension(path), extension) << path.toStdString();

    ProgramFolder folder;
    EXPECT_EQ(AttachmentPath(u"2026123.png"_s), folder.file(u"data/附件/2026123.png"_s));
    // A stored name must be one plain file name. Both kinds of slash are refused, even for a
    // harmless subfolder, and the empty path tells callers that there is no file.
    for (const QString &bad :
         {u""_s, u"."_s, u".."_s, u"../x"_s, u"/etc/passwd"_s, u"a\\b"_s, u"sub/x.png"_s})
        EXPECT_EQ(AttachmentPath(bad), u""_s) << bad.toStdString();
}

} // namespace
