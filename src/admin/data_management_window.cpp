/*
 * Drives backup, restore and compaction of the configured database from the user interface,
 * leaving the real work to the routines of data_management.h. An opener stores a mode in a shared
 * string, the window copies it while being built, and the mode then decides its texts, its path
 * input and the operation that confirming runs. Success is logged and reported, and a restore also
 * ends the program. Failure leaves the window open with the reason. Compaction skips the window
 * and answers with a message box.
 */
#include "admin/data_management_window.h"

#include "admin/data_management.h"
#include "admin/module_definitions.h"
#include "core/db_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Both words are compared with the mode and also shown: "备份" gives the title "备份数据库" and the log
// text "数据管理-备份数据". Changing one changes all three.
const QString kBackup = u"备份"_s;
const QString kRestore = u"恢复"_s;

// Writes the log row on a connection of its own; a failed log is not shown (as elsewhere).
void LogOperation(const QString &text) {
    DbConnection connection;
    RecordSet records;
    // The close below runs after a failed connect too, so both outcomes take the same path.
    if (TryConnectWindowDatabase(connection, records)) WriteOperationLog(text, connection);
    CloseWindowDatabase(connection, records);
}

// Ties the wait cursor to a scope. Qt keeps override cursors on a stack, so each set needs its
// restore, and the destructor supplies it on early exits as well.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString &DataManagementMode() {
    // One string for the whole program, returned by reference so that the opener can assign to it.
    // It must be set before the window is constructed, because the constructor copies it.
    static QString mode;
    return mode;
}

DataManagementWindow::DataManagementWindow(QWidget *parent)
    : FormWindow(parent), mode_(DataManagementMode()) {
    ui_.setupUi(this);
    setObjectName(u"数据管理"_s);
    // The window opens no connection of its own: the operations open what they need.
    ui_.标签_顶部标题->setText(mode_ + u"数据库"_s);
    // Hidden by default; only a server restore shows it, in place of the edit box.
    ui_.组合框1->hide();
    if (mode_ == kBackup) {
        // pg_dump writes on this workstation too, so both kinds back up into a local file.
        ui_.标签_提示->setText(u"将数据备份到本地："_s);
        ui_.编辑框_文件名->setText(ProposedBackupPath());
    } else if (mode_ == kRestore) {
        ui_.标签_提示->setText(u"要还原的备份文件："_s);
        if (historyInput()) {
            ui_.编辑框_文件名->hide();
            const QStringList history = PostgresBackupHistory();
            ui_.组合框1->addItems(history);
            if (!history.isEmpty())
                ui_.组合框1->setCurrentIndex(0);
            else
                ui_.组合框1->setEditText(QString());
            ui_.组合框1->show();
        }
    }
    connect(ui_.按钮, &QPushButton::clicked, this, &DataManagementWindow::onPick);
    // A restore ends the program.
    connect(ui_.按钮_确定, &QPushButton::clicked, this, [this] { RunHandler([this] { onConfirm(); }); });
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
}

bool DataManagementWindow::historyInput() const {
    return mode_ == kRestore && !dbSettings().isFile();
}

QString DataManagementWindow::pathInput() const {
    // Must read the same control that the constructor showed and onPick fills, so all of them ask
    // historyInput. Trimming makes a path of blanks count as empty.
    return (historyInput() ? ui_.组合框1->currentText() : ui_.编辑框_文件名->text()).trimmed();
}

void DataManagementWindow::onPick() {
    FileDialogRequest request;
    request.save = mode_ == kBackup;
    request.filter = QtFileFilter(u"BAK文件（*.bak）|*.bak"_s);
    request.directory = ProgramPath(u"data/Databackup/"_s);
    // For a save the dialog starts with a stamped file name; for a restore it starts in the folder
    // alone.
    if (request.save) request.directory += TimeStampText(true) + u".bak"_s;
    const QString chosen = host().fileDialog(request);
    if (chosen.isEmpty()) return;
    if (historyInput())
        ui_.组合框1->setEditText(chosen);
    else
        ui_.编辑框_文件名->setText(chosen);
}

void DataManagementWindow::onConfirm() {
    const QString path = pathInput();
    if (path.isEmpty()) {
        MessageBox(u"缺少关键参数！"_s, u"错误"_s, MessageIcon::Error);
        if (historyInput())
            ui_.组合框1->setFocus();
        else
            ui_.编辑框_文件名->setFocus();
        return;
    }
    const DbSettings &settings = dbSettings();
    DataResult result;
    {
        // The inner scope ends before any message box opens, so the user does not face the box
        // under a wait cursor.
        BusyCursor busy;
        if (mode_ == kBackup) {
            result = BackupDatabase(settings, path);
            // Only a backup that exists goes into the list a server restore offers.
            if (result.ok && !settings.isFile())
                AddPostgresBackupToHistory(QFileInfo(path).absoluteFilePath());
        } else if (mode_ == kRestore) {
            result = RestoreDatabase(settings, path);
        } else {
            result.reason = u"未知的操作：%1"_s.arg(mode_);
        }
    }
    if (!result.ok) {
        const QString text = mode_ == kBackup ? u"数据备份失败，遇到未知错误！\r\n请确认数据库是否被占用！"_s
                                              : u"数据恢复失败，遇到未知错误！\r\n请确认数据库是否被占用！"_s;
        MessageBox(result.reason.isEmpty() ? text : text + u"\r\n"_s + result.reason, u"提示"_s,
                   MessageIcon::Error);
        return;
    }
    // Logged after the operation has finished, so a backup does not contain the row about itself.
    LogOperation(u"数据管理-"_s + mode_ + u"数据"_s);
    if (mode_ == kRestore) {
        // Every open connection of the program refers to the data that was replaced.
        MessageBox(u"数据恢复成功，请重新启动本软件！"_s, u"提示"_s, MessageIcon::Information);
        // The lines below speak of a backup, so this branch counts on EndProgram not coming back
        // here.
        EndProgram();
    }
    MessageBox(u"数据备份成功！"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

int OpenDataManagementWindow(const QString &mode) {
    // Compaction has no window. The 0 equals QDialog::Rejected, the result of a window closed
    // without success.
    if (mode == u"压缩"_s) return 0;
    DataManagementMode() = mode;
    DataManagementWindow window;
    return window.openModal();
}

void CompactConfiguredDatabase() {
    const DbSettings &settings = dbSettings();
    if (!settings.isFile()) {
        QString reason;
        bool ok;
        {
            BusyCursor busy;
            ok = ShrinkPostgresDatabase(settings, &reason);
        }
        if (ok)
            MessageBox(u"压缩成功！"_s, u"提示"_s, MessageIcon::Information);
        else
            MessageBox(u"压缩失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    int code;
    {
        BusyCursor busy;
        // The returned code picks the message below; 3, the database in use, falls to the default
        // branch.
        code = CompactSqliteDatabase(settings.accessPath);
    }
    switch (code) {
    case 0: MessageBox(u"压缩成功！"_s, u"提示"_s, MessageIcon::Information); break;
    case 1: MessageBox(u"创建对象失败！"_s, u"错误"_s, MessageIcon::Error); break;
    case 2: MessageBox(u"调用方法失败！"_s, u"错误"_s, MessageIcon::Error); break;
    default: MessageBox(u"数据库正在使用！"_s, u"错误"_s, MessageIcon::Error); break;
    }
}
