#include "clinical/attachments.h"

#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/run_directory.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

AttachmentStepHook &StepHook() {
    static AttachmentStepHook hook;
    return hook;
}

bool Step(int number) {
    const AttachmentStepHook &hook = StepHook();
    return !hook || hook(number);
}

} // namespace

QString FileExtension(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString AttachmentFolder() {
    return ProgramPath(u"data/附件"_s);
}

QString AttachmentPath(const QString &storedName) {
    if (storedName.isEmpty() || storedName == u"."_s || storedName == u".."_s || storedName.contains(u'/') ||
        storedName.contains(u'\\') || storedName.contains(QChar(0)))
        return {};
    return AttachmentFolder() + u'/' + storedName;
}

bool IsViewerType(const QString &type) {
    return type == u"jpg"_s || type == u"bmp"_s || type == u"png"_s || type == u"gif"_s;
}

AttachmentRow ImportAttachmentFile(const QString &source) {
    AttachmentRow row;
    if (!QFileInfo(source).isFile()) return row;
    const QString folder = AttachmentFolder();
    QDir().mkpath(folder);
    const QString extension = FileExtension(source);
    const QString name = UniqueStampedName(folder, extension);
    if (name.isEmpty()) return row;
    if (!CopyFile(source, folder + u'/' + name)) {
        DeleteFile(folder + u'/' + name); // the reserved empty file
        return row;
    }
    row.name = name;
    row.type = extension;
    return row;
}

std::vector<AttachmentRow> LoadAttachments(RecordSet &records, const QString &kind, qint64 ownerId) {
    std::vector<AttachmentRow> rows;
    if (!records.Open(
            u"select 编号,附件名称,文件类型,备注 from _Attachment where 对应ID=? and 对应表名=? order by 编号"_s,
            {ownerId, kind}))
        return rows;
    for (; !records.Eof(); records.MoveNext())
        rows.push_back({records.ReadInt(u"编号"_s), records.ReadText(u"附件名称"_s),
                        records.ReadText(u"文件类型"_s), records.ReadText(u"备注"_s)});
    records.Close();
    return rows;
}

bool SaveAttachments(DbConnection &connection, const QString &kind, qint64 ownerId,
                     const std::vector<AttachmentRow> &rows) {
    Transaction tx(connection);
    if (!tx.ok() || !Step(1) ||
        !connection.Execute(u"delete from _Attachment where 对应ID=? and 对应表名=?"_s, {ownerId, kind}))
        return false;
    int step = 1;
    for (const AttachmentRow &row : rows) {
        if (!Step(++step) ||
            !connection.Execute(
                u"insert into _Attachment(附件名称,文件类型,备注,对应ID,对应表名) values(?,?,?,?,?)"_s,
                {row.name, row.type, row.remark, ownerId, kind}))
            return false;
    }
    return tx.commit();
}

bool DeleteAttachment(DbConnection &connection, qint64 id, const QString &storedName) {
    if (!connection.Execute(u"delete from _Attachment where 编号=?"_s, {id})) return false;
    const QString path = AttachmentPath(storedName);
    if (!path.isEmpty() && FileExists(path)) DeleteFile(path);
    return true;
}

AttachmentStepHook SetAttachmentStepHook(AttachmentStepHook hook) {
    AttachmentStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}
