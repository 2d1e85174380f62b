/*
 * Lets the user pick a file in the dialog and overwrites a fixed target with its bytes. onOpen
 * only remembers the path, onConfirm does the copy through ImportProgramFile, logs it and closes
 * the window with accept. OpenFileImportWindow runs the window modally and returns its result
 * code.
 */
#include "admin/file_import_window.h"

#include "admin/module_definitions.h"
#include "core/db_routines.h"
#include "core/rights.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The read flag tells a failed read from an empty file, so an empty chosen file is still copied.
bool ImportProgramFile(const QString &chosen, const QString &target) {
    bool read = false;
    const QByteArray bytes = ReadFileBytes(chosen, &read);
    if (!read || target.isEmpty()) return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return WriteFileBytes(target, bytes);
}

FileImportWindow::FileImportWindow(const QString &target, const QString &filter, QWidget *parent)
    : FormWindow(parent), target_(target), filter_(filter) {
    ui_.setupUi(this);
    setObjectName(u"文件导入"_s);
    ConnectWindowDatabase(conn_, rs_);
    connect(ui_.按钮_打开, &QPushButton::clicked, this, &FileImportWindow::onOpen);
    connect(ui_.按钮1, &QPushButton::clicked, this, &FileImportWindow::onConfirm);
    connect(ui_.按钮2, &QPushButton::clicked, this, &QDialog::reject);
}

FileImportWindow::~FileImportWindow() {
    chosen_.clear();
    CloseWindowDatabase(conn_, rs_);
}

void FileImportWindow::onOpen() {
    FileDialogRequest request;
    request.filter = QtFileFilter(filter_);
    const QString path = host().fileDialog(request);
    // Cancelling the dialog keeps an earlier choice.
    if (path.isEmpty()) return;
    chosen_ = path;
    ui_.编辑框1->setText(path);
}

void FileImportWindow::onConfirm() {
    // A typed path is not a chosen file: only the dialog chooses.
    if (chosen_.isEmpty()) {
        MessageBox(u"请查找要导入的文件！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // After a failure the window stays open, so another file can be chosen.
    if (!ImportProgramFile(chosen_, target_)) {
        MessageBox(u"文件导入失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    MessageBox(u"文件导入成功！"_s, u"提示"_s, MessageIcon::Information);
    // Logged only once the target has been written.
    WriteOperationLog(u"导入文件"_s, conn_);
    accept();
}

int OpenFileImportWindow(const QString &target, const QString &filter) {
    FileImportWindow window(target, filter);
    return window.openModal();
}
