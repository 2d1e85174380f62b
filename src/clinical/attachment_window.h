#pragma once
// 附件管理: the files attached to one owner (a visit, or a row of a module window): import from
// a file or from the camera, open one (pictures in 查看媒体, other files with the desktop's
// program), delete one, save the list.

#include "clinical/attachments.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_attachment_window.h"

#include <QString>

// The owner, stored by the opener before the window opens.
struct AttachmentRequest {
    QString kind;    // "处方" for a visit, else the module window's title
    QString ownerId; // the owner's 编号 as text
};
AttachmentRequest &attachmentRequest();

class AttachmentWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit AttachmentWindow(const AttachmentRequest &request = attachmentRequest(),
                              QWidget *parent = nullptr);
    ~AttachmentWindow() override;
    Ui::AttachmentWindow &ui() { return ui_; }
    bool hasUnsavedRows() const { return unsaved_; }
    // Closing by the frame or Escape is refused while rows are unsaved.
    void reject() override;

  private:
    void SetupAttachmentGrid();
    void LoadAttachmentRows();
    void appendRow(const AttachmentRow &row);
    // Copies the file in and adds its row; "操作失败！" when the copy fails.
    void importFile(const QString &path, bool moveSource);
    void onImportFile();                      // 超级按钮_增加一行
    void onSnapshot();                        // 超级按钮_拍照
    void onSnapshotPath(const QString &path); // 编辑框1
    void onCellClicked(int row, int column);
    void openAttachment(int row);
    void deleteAttachment(int row);
    void onSave(); // 超级按钮_保存
    void onExit(); // 超级按钮_退出

    Ui::AttachmentWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    QString kind_;
    qint64 ownerId_ = 0;
    bool unsaved_ = false;
    bool closing_ = false;
};

// Stores the owner and opens the window modally.
int OpenAttachmentWindow(const QString &kind, const QString &ownerId);
