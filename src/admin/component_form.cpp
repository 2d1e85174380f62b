/*
 * Turns stored component definitions into a form of labels and inputs, writes that form back as
 * one database row, and opens the program's other windows. BuildControls fills two parallel
 * vectors, records and controls: index i in both is the same form line, and saving, resetting and
 * moving the focus rely on it. SaveModuleRow checks all inputs before it copies a file or runs
 * SQL. Most of the window methods call a function from the shared toolWindowOpeners table and
 * return 0 when that entry is unset.
 */
#include "admin/component_form.h"

#include "admin/export_window.h"
#include "admin/module_window.h"
#include "core/about_window.h"
#include "core/operation_log_window.h"
#include "core/password_hash.h"
#include "core/password_window.h"
#include "core/rights_window.h"
#include "core/startup.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_values.h"
#include "platform/db/record_set.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The step leaves two pixels between lines: from a top of 3, the fourth line sits at 3 + 3*22 =
// 69.
constexpr int RowHeight = 20;
constexpr int RowStep = 22;

// These are compared with the kind text stored in the definitions, so they must match it character
// for character.
const QString EditKind = u"编辑框"_s;
const QString ComboKind = u"组合框"_s;
const QString DateKind = u"日期框"_s;

bool IsNumberType(const QString &type) {
    return type == u"长整型"_s || type == u"双精度"_s;
}

// A number typed by a user: the whole text must be one (full-width digits allowed); an empty
// text is 0. Nullopt when it is not a number.
std::optional<double> ParseUserNumber(const QString &text) {
    // Full-width digits are converted first, because \d in the pattern below matches ASCII digits
    // only.
    const QString t = ToHalfWidth(text).trimmed();
    if (t.isEmpty()) return 0.0;
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A long enough run of digits passes the pattern but overflows a double; it is refused here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Every accepted spelling is reduced to the text 1 or 0, and an empty text counts as no. Anything
// else gives nullopt, which the caller reports.
std::optional<QString> ParseUserBool(const QString &text) {
    const QString t = text.trimmed().toLower();
    if (t == u"1"_s || t == u"true"_s || t == u"是"_s || t == u"√"_s) return u"1"_s;
    if (t.isEmpty() || t == u"0"_s || t == u"false"_s || t == u"否"_s) return u"0"_s;
    return std::nullopt;
}

// BuildControls sets at most one of the three pointers for a line; none is set for the kinds
// without an input, hence the null result.
QWidget *InputOf(const ComponentControls &c) {
    if (c.edit) return c.edit;
    if (c.combo) return c.combo;
    if (c.date) return c.date;
    return nullptr;
}

void FocusInput(const ComponentControls &c) {
    if (QWidget *w = InputOf(c)) w->setFocus();
}

// A help icon's picture: the style's question mark, drawn at the icon's size.
QPixmap HelpPixmap() {
    static const QPixmap pixmap = QApplication::style()
                                      ->standardIcon(QStyle::SP_MessageBoxQuestion)
                                      .pixmap(RowHeight - 2, RowHeight - 2);
    return pixmap;
}

} // namespace

// Each call replaces the whole state of the box: validator, read-only flag and echo mode. Modes do
// not add up, so mode 1 after mode 8 leaves a read-only box without a digit filter.
void SetInputMode(QLineEdit *box, int mode) {
    if (!box) return;
    // The old validator belongs to the box; replacing it must not leave it behind.
    if (const QValidator *old = box->validator()) {
        box->setValidator(nullptr);
        delete old;
    }
    box->setReadOnly(mode == 1);
    box->setEchoMode(mode == 2 ? QLineEdit::Password : QLineEdit::Normal);
    QString pattern;
    // The patterns filter typing and also let unfinished texts such as a lone minus through; the
    // real test of a value is made in SaveModuleRow.
    switch (mode) {
    case 3:
    case 8: pattern = u"[+-]?\\d*"_s; break;
    case 10: pattern = u"[+-]?\\d*\\.?\\d*"_s; break;
    case 11: pattern = u"[0-9 :/\\-年月日]*"_s; break;
    default: break;
    }
    if (!pattern.isEmpty())
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
}

// Month and day are not padded: 2024-03-05 becomes 2024年3月5日.
QString FullDateText(const QDate &date) {
    return u"%1年%2月%3日"_s.arg(date.year()).arg(date.month()).arg(date.day());
}

namespace {
// The box's lowest date stands for "no date" and shows as blank.
const QDate kNoDate(1752, 9, 14);
} // namespace

// Shows as blank only in a box whose minimum date is kNoDate and which has a special value text,
// as BuildControls sets up.
void ClearDateBox(QDateEdit &box) { box.setDate(kNoDate); }

bool IsDateBoxEmpty(const QDateEdit &box) { return box.date() == kNoDate; }

// Expects rows to be open on the component definitions and closes it at the end. listSet is opened
// while rows is still being walked, so it must be a different record set; without one, SQL lists
// stay empty. The panel owns the widgets: clearing the vectors drops pointers to earlier ones but
// deletes none.
void ComponentForm::BuildControls(std::vector<ComponentRecord> &records,
                                  std::vector<ComponentControls> &controls, RecordSet &rows, QWidget *panel,
                                  RecordSet *listSet) const {
    records.clear();
    controls.clear();
    records.reserve(std::size_t(rows.RecordCount()));
    controls.reserve(std::size_t(rows.RecordCount()));
    const int x = 10;
    int y = 3;
    const QDate today = Now().date();
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        // Hidden components get no entry at all, so an index into the vectors counts shown lines,
        // not definition rows.
        if (!rows.ReadBool(u"组件显示"_s)) continue;
        ComponentRecord r;
        // Field, data type and kind are trimmed because they are later compared exactly or placed
        // in SQL; a stray blank would make a type unknown.
        r.field = rows.ReadText(u"对应数据库字段"_s).trimmed();
        r.dataType = rows.ReadText(u"字段数据类型"_s).trimmed();
        r.label = rows.ReadText(u"组件标签标题"_s);
        r.remark = rows.ReadText(u"备注说明"_s);
        r.labelWidth = int(rows.ReadInt(u"标签宽度"_s));
        r.controlWidth = int(rows.ReadInt(u"组件宽度"_s));
        r.dropdown = rows.ReadText(u"下拉框参数"_s);
        r.passedData = rows.ReadText(u"传入数据"_s);
        r.kind = rows.ReadText(u"组件类型"_s).trimmed();
        r.required = rows.ReadBool(u"必填"_s);
        r.shown = true;
        r.inGrid = rows.ReadBool(u"报表显示"_s);
        r.gridWidth = int(rows.ReadInt(u"表列宽"_s));

        ComponentControls c;
        c.label = new QLabel(r.label, panel);
        c.label->setObjectName(u"标签_"_s + r.field);
        c.label->setGeometry(x, y, r.labelWidth, RowHeight);
        if (r.required) {
            QPalette palette = c.label->palette();
            palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
            c.label->setPalette(palette);
        }
        // A widget added to a panel that is already visible stays hidden until it is shown itself.
        c.label->show();

        // With a label of 80 and an input of 150, the input starts at 10+80+5 = 95 and right
        // becomes 250; a row button goes there, which moves the help icon to 250+20+5 = 275.
        const int inputLeft = x + r.labelWidth + 5;
        int right = inputLeft;
        if (r.kind == EditKind) {
            c.edit = new QLineEdit(panel);
            c.edit->setObjectName(u"编辑框_"_s + r.field);
            c.edit->setGeometry(inputLeft, y, r.controlWidth, RowHeight);
            c.edit->show();
            r.control = c.edit;
            right = inputLeft + r.controlWidth + 5;
            // Each branch sets both the typing filter and the grid kind, joined by a comma. A type
            // not named here, such as 逻辑型, changes neither.
            if (r.dataType == u"长整型"_s)
                SetInputMode(c.edit, 8), r.gridKind = u"2"_s;
            else if (r.dataType == u"双精度"_s)
                SetInputMode(c.edit, 10), r.gridKind = u"2"_s;
            else if (r.dataType == u"文本型"_s)
                SetInputMode(c.edit, 0), r.gridKind = u"1"_s;
            // A hash is text: shown as a plain column, never as two decimals.
            else if (r.dataType == u"密码型"_s)
                SetInputMode(c.edit, 2), r.gridKind = u"1"_s;
            else if (r.dataType == u"日期型"_s)
                SetInputMode(c.edit, 11), r.gridKind = u"3"_s;
        } else if (r.kind == ComboKind) {
            c.combo = new QComboBox(panel);
            c.combo->setObjectName(u"组合框_"_s + r.field);
            c.combo->setGeometry(inputLeft, y, r.controlWidth, RowHeight);
            // Without the capital letters SQL the text is the list itself, split at ASCII commas:
            // 男,女 gives two items, and an empty text gives one blank item.
            if (!r.dropdown.contains(u"SQL"_s)) {
                c.combo->addItems(r.dropdown.split(u','));
            } else if (listSet) {
                // The query is the part between the square brackets, and only its first column
                // fills the list.
                const QString sql = TextBetween(r.dropdown, u"["_s, u"]"_s);
                // A failed list query leaves an empty list, as the lists always have.
                if (!sql.isEmpty() && listSet->Open(sql)) {
                    QStringList items;
                    items.reserve(listSet->RecordCount());
                    for (int row = 0; row < listSet->RecordCount(); ++row)
                        items << listSet->TextAt(row, 0);
                    c.combo->addItems(items);
                    // Closed at once so that the next combo box can open it again.
                    listSet->Close();
                }
            }
            c.combo->setCurrentIndex(c.combo->count() ? 0 : -1);
            c.combo->show();
            r.control = c.combo;
            right = inputLeft + r.controlWidth + 5;
            r.gridKind = u"1"_s;
        } else if (r.kind == DateKind) {
            c.date = new QDateEdit(panel);
            c.date->setObjectName(u"日期框_"_s + r.field);
            c.date->setGeometry(inputLeft, y, r.controlWidth, RowHeight);
            c.date->setDisplayFormat(u"yyyy-MM-dd"_s);
            c.date->setCalendarPopup(true);
            // The minimum date and the special value text work together: Qt shows that text in
            // place of the minimum date, which makes kNoDate look empty.
            c.date->setMinimumDate(kNoDate);
            c.date->setSpecialValueText(u" "_s);
            c.date->setDate(today);
            c.date->show();
            r.control = c.date;
            right = inputLeft + r.controlWidth + 5;
            r.gridKind = u"3"_s;
        } else {
            // 选择框 and 单选框 get no input and stay out of the SQL.
            r.gridKind = u"1"_s;
        }

        // Only an edit box can have the button, since the value picked in the other window is put
        // into it.
        const bool rowButton = r.passedData.contains(u"|||"_s) && c.edit;
        if (rowButton) {
            // Replaces the mode chosen by data type above, so the text cannot be typed and has to
            // come through the button.
            SetInputMode(c.edit, 1);
            c.rowButton = new QToolButton(panel);
            c.rowButton->setObjectName(u"按钮_"_s + r.field);
            c.rowButton->setText(u"~"_s);
            c.rowButton->setGeometry(right, y, RowHeight, RowHeight);
            // Clicking the button leaves the focus where it was, so ComponentOf can still find the
            // line.
            c.rowButton->setFocusPolicy(Qt::NoFocus);
            c.rowButton->show();
        }
        if (!r.remark.isEmpty()) {
            // Beside the row button rather than under it, so the help stays reachable.
            const int left = rowButton ? right + RowHeight + 5 : right;
            c.picture = new QLabel(panel);
            c.picture->setObjectName(u"图片框_"_s + r.field);
            c.picture->setGeometry(left, y, RowHeight, RowHeight);
            c.picture->setAlignment(Qt::AlignCenter);
            c.picture->setPixmap(HelpPixmap());
            c.picture->setToolTip(r.remark);
            c.picture->setToolTipDuration(10000);
            c.picture->show();
        }
        // Both vectors grow together, also for a line without an input; skipping one of them would
        // shift every later index.
        records.push_back(std::move(r));
        controls.push_back(c);
        y += RowStep;
    }
    rows.Close();
}

// Works in four stages: check and collect all values, copy attachments, run one statement, then
// show the stored names. A failure in a later stage removes the files copied before it. A positive
// rowId updates that row, otherwise a row is inserted. Values are bound as parameters, while table
// and field names become part of the SQL text and must be valid names there.
bool ComponentForm::SaveModuleRow(DbConnection &connection, std::vector<ComponentRecord> &records,
                                  const std::vector<ComponentControls> &controls, const QString &table,
                                  qint64 rowId, QString &message) const {
    message.clear();
    struct Column {
        QString field;
        QVariant value;
    };
    struct Attachment {
        std::size_t index;
        QString source;
        QString name;
    };
    std::vector<Column> columns;
    std::vector<Attachment> attachments;
    // Returns false in every case, so that a check can set the message, focus the faulty input and
    // leave in one statement.
    const auto refuse = [&](std::size_t i, const QString &text) {
        message = text;
        FocusInput(controls[i]);
        return false;
    };

    for (std::size_t i = 0; i < records.size() && i < controls.size(); ++i) {
        ComponentRecord &r = records[i];
        const ComponentControls &c = controls[i];
        if (!r.shown || r.field.isEmpty()) continue;
        QString text;
        QVariant bound;
        if (r.kind == EditKind && c.edit)
            text = c.edit->text();
        else if (r.kind == ComboKind && c.combo)
            text = c.combo->currentText();
        else if (r.kind == DateKind && c.date)
            text = IsDateBoxEmpty(*c.date)        ? QString()
                   : r.dataType == u"日期型"_s ? IsoDateTimeText(c.date->date().startOfDay())
                                               : FullDateText(c.date->date());
        else
            continue; // no input: not part of the row

        if (IsNumberType(r.dataType)) {
            const auto number = ParseUserNumber(text);
            if (!number) return refuse(i, r.label + u"必须是数字！"_s);
            if (r.dataType == u"长整型"_s) {
                // Up to 9.0e15, just under 2^53, a double holds each whole number exactly, so the
                // conversion to qint64 loses nothing. 3.0 passes as 3, while 3.5 is refused.
                if (*number != std::floor(*number) || std::fabs(*number) > 9.0e15)
                    return refuse(i, r.label + u"必须是整数！"_s);
                bound = qint64(*number);
            } else {
                bound = *number;
            }
            // An empty number box has become 0 by now, so the text is no longer empty when the
            // required test below looks at it.
            text = ToText(*number);
        } else if (r.dataType == u"日期型"_s) {
            if (!text.trimmed().isEmpty()) {
                const QDateTime time = ParseDbDateTime(text.trimmed());
                if (!time.isValid()) return refuse(i, r.label + u"必须是日期！"_s);
                bound = IsoDateTimeText(time);
            } // an empty date is stored as NULL
        } else if (r.dataType == u"逻辑型"_s) {
            const auto flag = ParseUserBool(text);
            if (!flag) return refuse(i, r.label + u"必须是“是”或“否”！"_s);
            bound = *flag;
        } else {
            bound = text;
        }
        r.value = text;

        // Tests the text, not the bound value: an empty 逻辑型 input would bind 0 but is still
        // refused when the field is required.
        if (r.required && text.isEmpty()) return refuse(i, r.label + u"不能为空！"_s);

        if (r.dataType == u"密码型"_s) {
            // An empty password on a change keeps the stored one; a new account needs one.
            if (text.isEmpty()) {
                // Leaving the column out of the update is what keeps the stored hash; binding the
                // empty text would overwrite it.
                if (rowId > 0) continue;
                return refuse(i, r.label + u"不能为空！"_s);
            }
            const QString hash = HashPassword(text);
            // An empty hash means that hashing failed, so the save stops before anything is
            // written.
            if (hash.isEmpty()) {
                message = u"数据保存失败！"_s;
                return false;
            }
            bound = hash;
        }

        // Only a text that names an existing file is treated as a new attachment; any other text
        // is stored as it stands.
        if (r.passedData.contains(u"附件"_s) && c.edit && FileExists(text)) {
            attachments.push_back({i, text, {}});
            bound = QVariant(); // the stored name is known once the file has its place
        }
        columns.push_back({r.field, bound});
    }

    // Attachments go into data/附件 under a name of their own; a file that cannot be copied
    // stops the save, so no row names a file that is not there.
    const QString folder = ProgramPath(u"data/附件"_s);
    // An attachment gets its name only after its copy succeeded, so an empty name marks one with
    // nothing to delete.
    const auto dropCopies = [&] {
        for (const Attachment &a : attachments)
            if (!a.name.isEmpty()) DeleteFile(folder + u'/' + a.name);
    };
    for (Attachment &a : attachments) {
        // Done inside the loop so that the folder is created only when there is something to put
        // into it.
        QDir().mkpath(folder);
        // Names are taken one at a time, each after the previous copy is in the folder, so the
        // search for a free name can see it. Only the last suffix is kept: gz for a name ending in
        // .tar.gz.
        const QString name = UniqueStampedName(folder, QFileInfo(a.source).suffix());
        if (name.isEmpty() || !CopyFile(a.source, folder + u'/' + name)) {
            // A partly written copy has no entry in attachments yet, so dropCopies would miss it.
            if (!name.isEmpty()) DeleteFile(folder + u'/' + name);
            dropCopies();
            message = u"附件复制失败！"_s;
            return false;
        }
        a.name = name;
        // Matched by field name because columns leaves out skipped records, so its positions
        // differ from those in records.
        for (Column &column : columns)
            if (column.field == records[a.index].field) column.value = name;
    }

    QString sql;
    QVariantList params;
    if (rowId > 0) {
        QStringList pairs;
        for (const Column &column : columns) {
            pairs << column.field + u"=?"_s;
            params << column.value;
        }
        // Nothing to change, for example when the only field is a password left empty; an update
        // without a set list would not be valid SQL.
        if (pairs.isEmpty()) return true;
        sql = u"update "_s + table + u" set "_s + pairs.join(u',') + u" where 编号=?"_s;
        // The row id comes last because the markers are bound in order and the where clause stands
        // at the end.
        params << rowId;
    } else {
        QStringList fields, marks;
        for (const Column &column : columns) {
            fields << column.field;
            marks << u"?"_s;
            params << column.value;
        }
        // An insert without columns needs its own form, as empty parentheses are not accepted.
        sql = fields.isEmpty() ? u"insert into "_s + table + u" default values"_s
                               : u"insert into "_s + table + u"("_s + fields.join(u',') + u") values("_s +
                                     marks.join(u',') + u")"_s;
    }
    if (!connection.Execute(sql, params)) {
        dropCopies();
        message = u"数据保存失败！"_s;
        return false;
    }
    // The count belongs to the latest statement, so no other statement may run on this connection
    // in between.
    if (rowId > 0 && connection.changes() == 0) {
        // Another workstation deleted the row meanwhile: nothing was saved.
        dropCopies();
        message = u"该条数据已不存在（可能已被其他工作站删除），未保存！"_s;
        return false;
    }
    // The box now shows the stored name instead of the source path, so that saving again does not
    // copy the same source a second time. The edit pointer is set, because only lines with one
    // were collected.
    for (const Attachment &a : attachments) {
        records[a.index].value = a.name;
        controls[a.index].edit->setText(a.name);
    }
    return true;
}

// Prepares the form for a new entry: edits are emptied, lists go to their first item and dates to
// today rather than to blank. The result is the number of records, including lines without an
// input.
int ComponentForm::ResetControls(std::vector<ComponentRecord> &records,
                                 const std::vector<ComponentControls> &controls) const {
    const QDate today = Now().date();
    for (std::size_t i = 0; i < records.size() && i < controls.size(); ++i) {
        ComponentRecord &r = records[i];
        const ComponentControls &c = controls[i];
        if (r.kind == EditKind && c.edit) {
            r.value.clear();
            c.edit->clear();
        } else if (r.kind == ComboKind && c.combo) {
            r.value.clear();
            c.combo->setCurrentIndex(c.combo->count() ? 0 : -1);
        } else if (r.kind == DateKind && c.date) {
            r.value = FullDateText(today);
            c.date->setDate(today);
        }
    }
    return int(records.size());
}

// Gives the index of the line that holds the widget, or -1 for a null widget or one outside the
// form.
int ComponentForm::ComponentOf(QWidget *widget, const std::vector<ComponentRecord> &records) {
    if (!widget) return -1;
    // A combo or date box gives the focus to a line edit inside it.
    for (std::size_t i = 0; i < records.size(); ++i) {
        QWidget *control = records[i].control;
        if (control && (control == widget || control->isAncestorOf(widget))) return int(i);
    }
    return -1;
}

// Does nothing when the focus is outside the form or on its last line; it does not wrap around to
// the first.
void ComponentForm::FocusNextControl(QWidget *focused, const std::vector<ComponentControls> &controls,
                                     const std::vector<ComponentRecord> &records) const {
    const int from = ComponentOf(focused, records);
    if (from < 0) return;
    std::size_t target = std::size_t(from) + 1;
    // Steps over at most one record without an input. If the one after it has none either, no
    // branch below applies and the focus stays.
    if (target < records.size() && (!records[target].shown || !records[target].control)) ++target;
    if (target >= records.size() || target >= controls.size()) return;
    const ComponentRecord &r = records[target];
    const ComponentControls &c = controls[target];
    if (r.kind == EditKind && c.edit) {
        // A marked box is overwritten, each time the focus moves into it this way, with the
        // initials of the text one line above. Target is at least 1 here, so the index before it
        // exists; a line with neither edit nor combo box gives an empty text.
        if (r.pinyinMark) {
            const ComponentControls &before = controls[target - 1];
            const QString name = before.edit    ? before.edit->text()
                                 : before.combo ? before.combo->currentText()
                                                : QString();
            c.edit->setText(PinyinInitials(name));
        }
        c.edit->setFocus();
    } else if (r.kind == ComboKind && c.combo) {
        c.combo->setFocus();
        // The list drops down at once, so that a choice can be made from the keyboard without
        // opening it first.
        c.combo->showPopup();
    } else if (r.kind == DateKind && c.date) {
        c.date->setFocus();
    }
}

int ComponentForm::OpenModuleWindow(const QString &title, qint64 moduleId, const QString &gridKinds,
                                    const QString &gridWidths, QLineEdit *returnTarget, int returnColumn,
                                    const QString &customCaption,
                                    const ModuleCustomWindow &customWindow) const {
    ModuleWindowGroups groups;
    groups.gridKinds = gridKinds;
    groups.gridWidths = gridWidths;
    groups.returnTarget = returnTarget;
    groups.returnColumn = returnColumn;
    groups.customCaption = customCaption;
    groups.customWindow = customWindow;
    // The leading :: is needed, since the plain name would find this member and not the free
    // function.
    return ::OpenModuleWindow(title, moduleId, groups);
}

namespace {
// An unset opener gives 0, which a caller cannot tell from a window that itself returned 0.
template <typename Opener, typename... Args> int OpenIfPresent(const Opener &open, Args &&...args) {
    return open ? open(std::forward<Args>(args)...) : 0;
}
} // namespace

int ComponentForm::OpenComponentEditor() const {
    return OpenIfPresent(toolWindowOpeners().componentEditor);
}

int ComponentForm::OpenFileImport(const QString &target, const QString &filter) const {
    return OpenIfPresent(toolWindowOpeners().fileImport, target, filter);
}

int ComponentForm::OpenLoginWindow(const QString &title, const QByteArray &logo) const {
    ::OpenLoginWindow(title, logo, QString::fromUtf16(kMainWindowName));
    return 0;
}

int ComponentForm::OpenDataImport(qint64 moduleId, const QString &nameField,
                                  const QString &pinyinField) const {
    return OpenIfPresent(toolWindowOpeners().dataImport, moduleId, nameField, pinyinField);
}

int ComponentForm::OpenPasswordWindow() const {
    // Turns the bool result into the int that these methods share: 1 for true, 0 for false.
    return ::OpenPasswordWindow(0) ? 1 : 0;
}

int ComponentForm::OpenRightsWindow(qint64 accountId) const {
    ::OpenRightsWindow(int(accountId));
    return 0;
}

int ComponentForm::OpenAttachmentWindow(const QString &kind, const QString &ownerId) const {
    return OpenIfPresent(toolWindowOpeners().attachment, kind, ownerId);
}

int ComponentForm::OpenDataManagementWindow(const QString &mode) const {
    // This mode opens no window here and reports 0 without consulting the table.
    if (mode == u"压缩"_s) return 0;
    return OpenIfPresent(toolWindowOpeners().dataManagement, mode);
}

int ComponentForm::OpenParameterWindow() const {
    return OpenIfPresent(toolWindowOpeners().parameter);
}

int ComponentForm::OpenOperationLog() const {
    OpenOperationLogWindow();
    return 0;
}

int ComponentForm::OpenVideoCapture(QLineEdit *target) const {
    return OpenIfPresent(toolWindowOpeners().videoCapture, target);
}

int ComponentForm::OpenIdCardWindow(QWidget *window, QLineEdit *target) const {
    return OpenIfPresent(toolWindowOpeners().idCard, window, target);
}

int ComponentForm::OpenDataExport(GridControl *grid, const QString &target) const {
    return ExportGridToExcelFile(grid, target);
}

int ComponentForm::OpenBookkeeping(const BookkeepingArguments &arguments) const {
    // Works on a copy because the arguments come in as a const reference.
    BookkeepingArguments stored = arguments;
    // The seven values of a new entry are kept only for a new entry.
    if (stored.fundingId != 0) {
        // The resets come from a default-constructed object, so the initial values are defined
        // only in the struct itself. The other members, fundingId among them, are passed on
        // unchanged.
        const BookkeepingArguments defaults;
        stored.subject = defaults.subject;
        stored.due = defaults.due;
        stored.paid = defaults.paid;
        stored.payer = defaults.payer;
        stored.payee = defaults.payee;
        stored.payment = defaults.payment;
        stored.remark = defaults.remark;
    }
    return OpenIfPresent(toolWindowOpeners().bookkeeping, stored);
}

int ComponentForm::OpenFundChanges() const {
    return OpenIfPresent(toolWindowOpeners().fundChanges);
}

int ComponentForm::OpenAbout(const QString &title) const {
    OpenAboutWindow(title);
    return 0;
}

// The table is created on the first call, so an opener can be registered through the reference
// even during static initialization, whatever the order of the source files. All ComponentForm
// objects share it.
ToolWindowOpeners &toolWindowOpeners() {
    static ToolWindowOpeners openers;
    return openers;
}
