// A stand-in for libOrmareport.so that renders nothing: it appends every call it receives, with
// its arguments and the rows of each data set, to $CLINIC_HOME/report_calls.log.

#include "platform/com/record_data.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

using namespace com;

namespace {

// Empty, NULL and text are written differently (<empty>, NULL, quotes), so a test reading the log
// can tell an empty text from a missing value. By-reference variants are resolved first; scratch
// is declared beside v because v may refer to it.
QString Shown(const VARIANT &in) {
    VARIANT scratch;
    const VARIANT &v = Deref(in, scratch);
    switch (v.vt) {
    case VT_EMPTY: return QStringLiteral("<empty>");
    case VT_NULL: return QStringLiteral("NULL");
    case VT_BSTR: return u'"' + BstrToQString(v.bstrVal) + u'"';
    default: break;
    }
    const QVariant value = VariantToQVariant(v);
    // Thirteen significant digits drop binary noise: 0.1 + 0.2 is logged as 0.3.
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 13)
                                               : value.toString();
}

// The file is opened in append mode and closed again for each line, so the lines stand in the
// order of the calls. If it cannot be opened the line is dropped and the calling function returns
// as usual.
void Record(const QString &line) {
    QFile file(QString::fromLocal8Bit(qgetenv("CLINIC_HOME")) + QStringLiteral("/report_calls.log"));
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&file) << line << '\n';
}

} // namespace

// C linkage keeps the names unmangled, so they can be looked up by their plain text, and default
// visibility exports them even from a library built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int32_t MCreate(int32_t value) {
    Record(QStringLiteral("MCreate(%1)").arg(value));
    return 0;
}

FAKE_EXPORT int32_t MClearAll() {
    Record(QStringLiteral("MClearAll()"));
    return 0;
}

FAKE_EXPORT int32_t MButtons(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                             int32_t h, int32_t i) {
    Record(QStringLiteral("MButtons(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
               .arg(a)
               .arg(b)
               .arg(c)
               .arg(d)
               .arg(e)
               .arg(f)
               .arg(g)
               .arg(h)
               .arg(i));
    return 0;
}

FAKE_EXPORT int32_t MAddV(VARIANT name, VARIANT value) {
    // Both texts go into one arg call, which replaces them in a single pass: a %2 inside the name
    // is not taken for a placeholder.
    Record(QStringLiteral("MAddV(%1, %2)").arg(Shown(name), Shown(value)));
    return 0;
}

FAKE_EXPORT int32_t MSetData(int16_t number, IUnknown *records, VARIANT alias, int16_t master, VARIANT key,
                             VARIANT masterKey) {
    IRecordData *data = nullptr;
    // A null pointer is caught before the call through it. On this path no interface was obtained,
    // so there is nothing to release.
    if (!records || records->QueryInterface(IID_IRecordData, reinterpret_cast<void **>(&data)) != S_OK) {
        Record(QStringLiteral("MSetData(%1, <no records>)").arg(number));
        return 1;
    }
    QStringList fields;
    for (int f = 0; f < data->FieldCount(); ++f) {
        // The name arrives as a string that belongs to this loop, which frees it after copying it
        // into the list.
        BSTR name = nullptr;
        data->FieldName(f, &name);
        fields << BstrToQString(name);
        SysFreeString(name);
    }
    Record(QStringLiteral("MSetData(%1, %2 rows, %3, %4, %5, %6)")
               .arg(number)
               .arg(data->RecordCount())
               .arg(Shown(alias))
               .arg(master)
               .arg(Shown(key), Shown(masterKey)));
    Record(QStringLiteral("  fields: ") + fields.join(u','));
    for (int r = 0; r < data->RecordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < fields.size(); ++f) {
            VARIANT v;
            data->Value(r, f, &v);
            cells << fields[f] + u'=' + Shown(v);
            // Each cell is cleared before the next is read, otherwise every text cell would leak.
            VariantClear(&v);
        }
        Record(QStringLiteral("  row: ") + cells.join(QStringLiteral(" | ")));
    }
    // Gives back the reference QueryInterface took; the caller's own reference to records is
    // untouched.
    data->Release();
    return 0;
}

FAKE_EXPORT int32_t MPrintReport(int16_t mode, int64_t parent, VARIANT templatePath, VARIANT printer) {
    Record(QStringLiteral("MPrintReport(%1, %2, %3, %4)")
               .arg(mode)
               .arg(parent)
               .arg(Shown(templatePath), Shown(printer)));
    return 0;
}

FAKE_EXPORT int32_t MClose() {
    Record(QStringLiteral("MClose()"));
    return 0;
}
