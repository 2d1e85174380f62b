/*
 * Edits the clinic's data and print mode, moving them between the window's boxes and the
 * configuration file. LoadOrSaveSystemSettings does both directions from one table of boxes and
 * keys; the constructor loads with it, and onConfirm saves with it after checking the percentage.
 * The database connection serves only the log entry written when the window opens.
 */
#include "core/settings_window.h"

#include "core/config.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QDoubleValidator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool CompensationPercentIsValid(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;  // read as 0 at the next start
    bool ok = false;
    const double value = trimmed.toDouble(&ok);  // C locale: "." only, no group marks
    return ok && std::isfinite(value) && value >= 0 && value <= 100;
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"系统设置"_s);
    auto *percent = new QDoubleValidator(0, 100, 4, ui_.编辑框_补偿百分比);
    // Standard notation keeps exponent forms such as "1e2" out of the box.
    percent->setNotation(QDoubleValidator::StandardNotation);
    ui_.编辑框_补偿百分比->setValidator(percent);
    connect(ui_.按钮1, &QPushButton::clicked, this, &SettingsWindow::onConfirm);
    connect(ui_.按钮2, &QPushButton::clicked, this, &QDialog::reject);
    ConnectWindowDatabase(conn_, rs_);
    LoadOrSaveSystemSettings(1);
    // Needs conn_, so it comes after ConnectWindowDatabase.
    WriteOperationLog(u"修改系统设置"_s, conn_);
}

SettingsWindow::~SettingsWindow() {
    CloseWindowDatabase(conn_, rs_);
}

bool SettingsWindow::LoadOrSaveSystemSettings(int flag) {
    const QString path = ConfigPath();
    const QString section = u"系统设置"_s;
    // Load and save share this table, so a new text setting needs just one entry here to be both
    // read and written.
    const std::pair<QLineEdit *, QString> boxes[] = {
        {ui_.编辑框_单位名称, u"单位名称"_s}, {ui_.编辑框_单位地址, u"单位地址"_s},
        {ui_.编辑框_联系电话, u"联系电话"_s}, {ui_.编辑框_司药, u"司药"_s},
        {ui_.编辑框_医师, u"医师"_s},         {ui_.编辑框_收费, u"收费"_s},
        {ui_.编辑框_审核, u"审核"_s},         {ui_.编辑框_补偿百分比, u"药品补偿百分比"_s},
    };
    if (flag == 1) {
        for (const auto &[box, key] : boxes)
            box->setText(ReadIniValue(path, section, key));
        int mode = ToInt(ReadIniValue(path, section, u"打印模式"_s));
        // Only the three modes exist; anything else previews, as a non-numeric value does.
        if (mode < 0 || mode >= ui_.组合框_打印模式->count()) mode = 0;
        // The list position is the stored mode number, so the order of the entries in 组合框_打印模式
        // must stay as printMode defines it.
        ui_.组合框_打印模式->setCurrentIndex(mode);
        appSettings().printMode = mode;
        return true;
    }
    // The write stands left of && in the lines below, so the remaining keys are still tried after
    // one fails, and a single failure makes the result false.
    bool written = true;
    for (const auto &[box, key] : boxes)
        written = WriteIniValue(path, section, key, box->text()) && written;
    const int mode = ui_.组合框_打印模式->currentIndex();
    written = WriteIniValue(path, section, u"打印模式"_s, QString::number(mode)) && written;
    // The print mode applies to the running program at once, even when a write failed; the text
    // values go only to the file here.
    appSettings().printMode = mode;
    return written;
}

void SettingsWindow::onConfirm() {
    // The validator lets a typed "150" stand while it could still become valid; it is a
    // percentage of every drug line's price, so it is checked here before anything is written.
    if (!CompensationPercentIsValid(ui_.编辑框_补偿百分比->text())) {
        FocusAndSelectAllText(*ui_.编辑框_补偿百分比);
        MessageBox(u"药品补偿百分比只能是0到100之间的数字！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (!LoadOrSaveSystemSettings(0)) {
        MessageBox(u"系统设置保存失败！"_s, u"错误"_s, MessageIcon::Error);
        // The window stays open with the typed values; keys written before or after the failing
        // one remain in the file.
        return;
    }
    MessageBox(u"下次启动本软件后生效"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

void OpenSettingsWindow() {
    SettingsWindow window;
    window.openModal();
}
