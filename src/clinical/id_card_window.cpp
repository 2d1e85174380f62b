/*
 * Lets the user choose or photograph a card, has it recognised and hands the texts to the opener.
 * Both picture sources end in showPicture, which keeps the bytes that onRecognise sends. The
 * recognised texts travel through lastIdCardRecognition(), from which onHandOver copies them to
 * handedIdCardFields() before it delivers the name and closes the window.
 */
#include "clinical/id_card_window.h"

#include "admin/id_card_fields.h"
#include "clinical/id_card_recognition.h"
#include "clinical/video_capture_window.h"
#include "core/db_routines.h"
#include "core/rights.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QFileInfo>
#include <QPixmap>
#include <cmath>

using namespace Qt::StringLiterals;

QPointer<QLineEdit> &idCardTarget() {
    static QPointer<QLineEdit> target;
    return target;
}

IdCardWindow::IdCardWindow(QLineEdit *target, QWidget *parent) : FormWindow(parent), target_(target) {
    ui_.setupUi(this);
    setObjectName(u"身份证识别"_s);
    ConnectWindowDatabase(conn_, rs_);
    ui_.按钮_读取数据->setEnabled(false);
    ui_.按钮_保存数据->setEnabled(false);
    connect(ui_.按钮_身份证图片, &QPushButton::clicked, this, &IdCardWindow::onPictureFile);
    connect(ui_.按钮_身份证拍照, &QPushButton::clicked, this, &IdCardWindow::onCamera);
    // The camera window is given this box in onCamera, so a path written there comes back through
    // textChanged and loads the snapshot.
    connect(ui_.编辑框_拍照地址, &QLineEdit::textChanged, this, &IdCardWindow::onSnapshotPath);
    connect(ui_.按钮_读取数据, &QPushButton::clicked, this, &IdCardWindow::onRecognise);
    connect(ui_.按钮_保存数据, &QPushButton::clicked, this, &IdCardWindow::onHandOver);
    connect(ui_.按钮_退出, &QPushButton::clicked, this, &QDialog::reject);
}

IdCardWindow::~IdCardWindow() {
    CloseWindowDatabase(conn_, rs_);
}

// Bytes that do not decode leave the earlier picture, its preview and the button state as they
// were, so picture_ holds nothing but bytes that loaded as an image.
bool IdCardWindow::showPicture(const QByteArray &bytes) {
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes)) {
        MessageBox(u"图片无法读取！"_s, u"错误"_s, MessageIcon::Error);
        return false;
    }
    picture_ = bytes;
    ui_.图片框_身份证->setPixmap(pixmap.scaled(ui_.图片框_身份证->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
    ui_.按钮_读取数据->setEnabled(true);
    return true;
}

void IdCardWindow::onPictureFile() {
    FileDialogRequest request;
    request.filter = u"图片文件 (*.jpg *.bmp *.png *.gif)"_s;
    const QString path = host().fileDialog(request);
    if (path.isEmpty()) return;
    // The size in whole megabytes, rounded: 2.4 MB passes, 2.5 MB does not.
    if (std::llround(double(QFileInfo(path).size()) / 1048576.0) > 2) {
        MessageBox(u"图片大于2M，无法操作！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    showPicture(ReadFileBytes(path));
}

void IdCardWindow::onCamera() {
    OpenVideoCapture(ui_.编辑框_拍照地址);
}

void IdCardWindow::onSnapshotPath(const QString &path) {
    if (!path.isEmpty()) showPicture(ReadFileBytes(path));
}

void IdCardWindow::onRecognise() {
    // The settings are read anew on each click. The checks run from the cheapest to the network
    // call, and nothing is sent unless the address is https and both key and secret are set.
    const IdCardServiceSettings settings = LoadIdCardServiceSettings();
    if (!IsHttpsAddress(settings.endpoint)) {
        MessageBox(u"身份证识别服务的地址必须是https地址，请在Config.ini的[身份证识别]中设置！"_s, u"错误"_s,
                   MessageIcon::Error);
        return;
    }
    if (settings.apiKey.isEmpty() || settings.apiSecret.isEmpty()) {
        MessageBox(u"身份证识别服务的接口密钥没有设置！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (!IsInternetConnected()) {
        MessageBox(u"系统没有连接互联网！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const RecognitionOutcome outcome = RecognizeIdCard(settings, picture_);
    if (outcome == RecognitionOutcome::ProbeFailed)
        MessageBox(u"断网状态不能使用该功能！"_s, u"身份证识别系统"_s, MessageIcon::Error);
    if (outcome == RecognitionOutcome::UnreadableReply) {
        MessageBox(u"身份证识别服务返回的数据无法识别！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // A failed probe and a missing reply also arrive here: RecognizeIdCard emptied the result
    // first, so the empty name ends the method for them too.
    const IdCardFields &card = lastIdCardRecognition();
    if (card.name.isEmpty()) {
        MessageBox(u"读取失败，无法连接到互联网或考虑照片像素太低！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    ui_.编辑框_姓名->setText(card.name);
    ui_.编辑框_性别->setText(card.gender);
    ui_.编辑框_民族->setText(card.ethnic);
    ui_.编辑框_出生日期->setText(card.birthday);
    ui_.编辑框_身份证号->setText(card.idNumber);
    ui_.编辑框_住址->setText(card.address);
    ui_.按钮_保存数据->setEnabled(true);
}

void IdCardWindow::onHandOver() {
    const IdCardFields &card = lastIdCardRecognition();
    // The button stays enabled after one success, and a later failed recognition empties the
    // shared result; this check then keeps blank texts from being handed over.
    if (card.name.isEmpty()) return;
    // The six texts are stored before the name is delivered, so code that reacts to the name can
    // already read the rest.
    handedIdCardFields() = card;
    DeliverText(target_, card.name);
    WriteOperationLog(u"身份证识别_保存数据"_s, conn_);
    accept();
}

int OpenIdCardWindow(QLineEdit *target) {
    // Must come before the window is created, because the constructor's default argument reads
    // idCardTarget().
    idCardTarget() = target;
    IdCardWindow window;
    return window.openModal();
}
