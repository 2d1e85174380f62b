#pragma once
// The files attached to one owner record: a visit (kind "处方") or a row of a module window
// (kind = the window's title). The files live in data/附件 under stamped names of their own; their
// rows in _Attachment carry the owner's id (对应ID) and kind (对应表名), so a visit and a patient
// with the same id keep their files apart.

#include <QString>
#include <functional>
#include <vector>

class DbConnection;
class RecordSet;

struct AttachmentRow {
    qint64 id = 0;  // 编号; 0 for a file not saved yet
    QString name;   // 附件名称: the stored file name
    QString type;   // 文件类型: the extension without the dot
    QString remark; // 备注
};

// The extension of the file's name: the text after its last ".", "" without one. Only the
// name counts, not the folders above it.
QString FileExtension(const QString &path);
// data/附件 in the program folder.
QString AttachmentFolder();
// The stored file of a row; "" for a name that is not a plain file name of the folder (empty,
// "." or "..", or holding a path separator), so no row reaches a file outside it.
QString AttachmentPath(const QString &storedName);
// The types the viewer shows (as written: "JPG" goes to the desktop's program).
bool IsViewerType(const QString &type);

// Copies the file into the folder under a new stamped name (the source stays) and returns the
// row to add; an empty name when the copy failed, and then nothing is left in the folder.
AttachmentRow ImportAttachmentFile(const QString &source);

// The owner's rows in 编号 order.
std::vector<AttachmentRow> LoadAttachments(RecordSet &records, const QString &kind, qint64 ownerId);
// Replaces the owner's rows by these, in one transaction: on false nothing changed. The rows of
// other owners are never touched.
bool SaveAttachments(DbConnection &connection, const QString &kind, qint64 ownerId,
                     const std::vector<AttachmentRow> &rows);
// Deletes one saved row and then its file. False when the row could not be deleted (the file
// stays then).
bool DeleteAttachment(DbConnection &connection, qint64 id, const QString &storedName);

// Called before each statement of SaveAttachments with its number from 1 (the delete, then one
// per insert); returning false stops the save there. Returns the previous hook.
using AttachmentStepHook = std::function<bool(int step)>;
AttachmentStepHook SetAttachmentStepHook(AttachmentStepHook hook);
