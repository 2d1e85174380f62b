// The camera window with the fake camera: the device list, the snapshot into pai.bmp and its
// hand-over, the failures, switching the camera off and on, and choosing another device.
#include "clinical/video_capture_window.h"
#include "support/fake_capture_source.h"
#include "support/program_folder.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The camera is a member of the fixture, so it outlives the windows a test builds and keeps its
// counters between them. Its fields have to be set before a window is constructed, because the
// constructor already reads the device list and connects.
class VideoCaptureTest : public ProgramTest {
  protected:
    static QStringList items(VideoCaptureWindow &w) {
        QStringList list;
        for (int i = 0; i < w.ui().当前视频设备->count(); ++i)
            list << w.ui().当前视频设备->itemText(i);
        return list;
    }
    FakeCamera camera;
    QLineEdit target;
};

TEST_F(VideoCaptureTest, TheDeviceListNamesUnnamedDevicesAndConnectsTheFirst) {
    struct Case {
        QStringList names;
        QStringList shown;
    };
    // An empty device name is shown differently by its place: as the second of two devices it
    // becomes 无视频设备, as the only device 未知视频设备.
    const std::vector<Case> cases = {
        {{u"CamA"_s, u""_s}, {u"CamA"_s, u"无视频设备"_s}},
        {{u""_s}, {u"未知视频设备"_s}},
        {{u"USB Camera"_s, u"前置摄像头"_s}, {u"USB Camera"_s, u"前置摄像头"_s}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        camera.names = c.names;
        // Earlier cases leave their connections in the list. Emptying it lets each case expect
        // exactly one connection, to device 0, or none when there is no device.
        camera.connects.clear();
        VideoCaptureWindow w(&target);
        EXPECT_EQ(items(w), c.shown);
        EXPECT_EQ(camera.connects, c.names.isEmpty() ? std::vector<int>{} : std::vector<int>{0});
        if (c.names.isEmpty()) {
            EXPECT_TRUE(w.ui().视频设备->message().contains(u"没有找到视频设备"_s))
                << "says why there is no picture";
            w.ui().拍照->click();
            EXPECT_EQ(ui.lastMessage(), u"拍照失败！"_s);
        }
    }
}

TEST_F(VideoCaptureTest, ASnapshotReplacesPaiBmpAndGoesToTheOpenersBox) {
    // This content is no bitmap, so the image load below succeeds only if the window really
    // overwrote the file.
    folder.write(u"pai.bmp"_s, "an older snapshot");
    QSignalSpy delivered(&target, &QLineEdit::textChanged);
    // The second round opens a new window while the box already holds the path. QLineEdit emits no
    // textChanged for an equal text, so the count of 2 below needs more than a plain setText.
    for (int shot = 0; shot < 2; ++shot) {
        VideoCaptureWindow w(&target);
        ASSERT_TRUE(camera.live && camera.live->IsConnected());
        camera.live->advance();
        // Read before the click, since the saved file is compared with the picture that was
        // current at the snapshot.
        const QImage frame = camera.live->CurrentFrame();
        w.ui().拍照->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << "the window closes after a snapshot";
        EXPECT_EQ(target.text(), folder.file(u"pai.bmp"_s));
        QImage saved(folder.file(u"pai.bmp"_s), "BMP");
        ASSERT_FALSE(saved.isNull()) << "a bitmap file";
        // QImage treats images of different formats as unequal, so both sides are brought to
        // RGB888 first.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB888), frame.convertToFormat(QImage::Format_RGB888));
    }
    EXPECT_EQ(delivered.count(), 2) << "the same path twice still reaches the opener";
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(VideoCaptureTest, AFailedSnapshotSaysSoAndKeepsTheWindowAndTheBox) {
    struct Case {
        const char *what;
        bool connectFails;
        bool framesFlow;
    };
    for (const Case &c :
         {Case{"the device does not start", true, true}, Case{"no frame came yet", false, false}}) {
        camera.connectFails = c.connectFails;
        camera.framesFlow = c.framesFlow;
        ui.clearMessages();
        target.setText(u"before"_s);
        VideoCaptureWindow w(&target);
        w.ui().拍照->click();
        ASSERT_EQ(ui.messages().size(), 1u) << c.what;
        EXPECT_EQ(ui.messages()[0].text, u"拍照失败！"_s);
        EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
        EXPECT_EQ(w.result(), 0) << c.what << ": the window stays open";
        EXPECT_EQ(target.text(), u"before"_s);
        EXPECT_FALSE(folder.exists(u"pai.bmp"_s));
    }
}

TEST_F(VideoCaptureTest, SwitchingTheCameraOffAndOnAndChoosingAnotherDevice) {
    camera.names = {u"CamA"_s, u"CamB"_s};
    VideoCaptureWindow w(&target);
    w.ui().关闭摄像头->click();
    EXPECT_FALSE(camera.live->IsConnected());
    EXPECT_FALSE(w.ui().关闭摄像头->isEnabled());
    EXPECT_FALSE(w.ui().拍照->isEnabled());
    EXPECT_TRUE(w.ui().开启摄像头->isEnabled());
    EXPECT_TRUE(w.ui().当前视频设备->isEnabled());
    // isVisibleTo asks whether the picture would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(w.ui().视频设备->isVisibleTo(&w));

    w.ui().开启摄像头->click();
    EXPECT_TRUE(camera.live->IsConnected());
    EXPECT_TRUE(w.ui().拍照->isEnabled());
    EXPECT_TRUE(w.ui().视频设备->isVisibleTo(&w));

    w.ui().当前视频设备->setCurrentIndex(1);
    // Changing the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it.
    emit w.ui().当前视频设备->activated(1);
    // One connection from opening the window, one from switching the camera on again, one from
    // choosing the second device.
    EXPECT_EQ(camera.connects, (std::vector<int>{0, 0, 1}));

    w.ui().退出->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(target.text().isEmpty()) << "退出 hands nothing over";
}

} // namespace
