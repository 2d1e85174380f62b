/*
 * Converts between Qt values and their COM forms: GUID texts, length-prefixed strings, tagged
 * variants and OLE dates. The Make functions and VariantFromQVariant build variants that own their
 * text, the Ref functions build ones that point at the caller's storage, and the VariantTo readers
 * go through Deref first to remove that indirection. Ownership hangs on the tag: VariantClear and
 * VariantCopy free or duplicate content only when VT_BYREF is not set. A BSTR does not point at
 * the start of its block, so it has to be freed by SysFreeString.
 */
#include "platform/com/com.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace com {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_NULL = {};

namespace {

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool ReadHex(const char16_t *text, int pos, int digits, uint64_t *value) {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexValue(text[pos + i]);
        if (d < 0) return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 | 15 = 31.
        v = (v << 4) | uint64_t(d);
    }
    *value = v;
    return true;
}

} // namespace

HRESULT CLSIDFromString(const OLECHAR *text, CLSID *clsid) {
    if (!text || !clsid) return E_INVALIDARG;
    // {8-4-4-4-12}: 38 characters, the dashes and braces at fixed places.
    size_t length = 0;
    // Counting stops at 39, enough to tell that a text is too long without walking to its end.
    while (text[length] && length < 39)
        ++length;
    if (length != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return CO_E_CLASSSTRING;
    // Filled apart from *clsid, so a text that fails halfway leaves the caller's value as it was.
    GUID g;
    uint64_t v = 0;
    if (!ReadHex(text, 1, 8, &v)) return CO_E_CLASSSTRING;
    g.data1 = uint32_t(v);
    if (!ReadHex(text, 10, 4, &v)) return CO_E_CLASSSTRING;
    g.data2 = uint16_t(v);
    if (!ReadHex(text, 15, 4, &v)) return CO_E_CLASSSTRING;
    g.data3 = uint16_t(v);
    // Start of each byte's two digits; the jump from 22 to 25 steps over the dash at 24. In the
    // text of IID_IDispatch, position 20 gives 0xC0 and 35 gives 0x46.
    static const int positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, positions[i], 2, &v)) return CO_E_CLASSSTRING;
        g.data4[i] = uint8_t(v);
    }
    *clsid = g;
    return S_OK;
}

bool GuidFromString(const QString &text, GUID *guid) {
    const std::u16string wide = text.toStdU16String();
    return CLSIDFromString(wide.c_str(), guid) == S_OK;
}

QString GuidToString(const GUID &g) {
    QString s = QStringLiteral("{%1-%2-%3-")
                    .arg(g.data1, 8, 16, QLatin1Char('0'))
                    .arg(g.data2, 4, 16, QLatin1Char('0'))
                    .arg(g.data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        if (i == 2) s += u'-';
        s += QStringLiteral("%1").arg(g.data4[i], 2, 16, QLatin1Char('0'));
    }
    s += u'}';
    return s.toUpper();
}

// --- BSTR ---------------------------------------------------------------------------------
// Layout: uint32 byte length, then the characters, then a NUL. The BSTR points at the characters.

BSTR SysAllocStringLen(const OLECHAR *text, uint32_t length) {
    // One extra character makes room for the NUL, which the stored length leaves out: two
    // characters take 4 + 6 = 10 bytes and store 4. A null text gives a zeroed buffer of the asked
    // length.
    auto *block = static_cast<char *>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    const uint32_t bytes = length * uint32_t(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

// Ends at the first NUL; a text with embedded NULs needs SysAllocStringLen with its length.
BSTR SysAllocString(const OLECHAR *text) {
    if (!text) return nullptr;
    uint32_t length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    // Steps back over the length prefix to the address malloc returned.
    if (text) std::free(reinterpret_cast<char *>(text) - sizeof(uint32_t));
}

uint32_t SysStringLen(BSTR text) {
    if (!text) return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char *>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / uint32_t(sizeof(OLECHAR));
}

BSTR BstrFromQString(const QString &text) {
    // An empty QString still gives an allocated BSTR of length 0, not a null one.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), uint32_t(text.size()));
}

QString BstrToQString(BSTR text) {
    if (!text) return {};
    return QString::fromUtf16(text, qsizetype(SysStringLen(text)));
}

// --- VARIANT ------------------------------------------------------------------------------

void VariantInit(VARIANT *v) {
    // Overwrites without freeing, so it suits fresh variants and ones whose content is already
    // released or owned elsewhere.
    v->vt = VT_EMPTY;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANT *v) {
    if (!v) return E_POINTER;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
            v->punkVal->Release();
    }
    // Resetting the tag makes a second clear harmless.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *target, const VARIANT *source) {
    if (!target || !source) return E_POINTER;
    if (target == source) return S_OK;
    VariantClear(target);
    *target = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt == VT_BSTR && source->bstrVal) {
            // The structure copy above shares the pointer; an owned text needs its own block, or
            // both variants would free the same one.
            target->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!target->bstrVal) {
                VariantInit(target);
                return E_OUTOFMEMORY;
            }
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            // Both variants now hold the object, and each will release it once.
            source->punkVal->AddRef();
        }
    }
    return S_OK;
}

VARIANT MakeI2(int16_t value) {
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

VARIANT MakeI4(int32_t value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT MakeR8(double value) {
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

VARIANT MakeText(const QString &text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromQString(text);
    return v;
}

VARIANT RefI2(int16_t *value) {
    VARIANT v;
    v.vt = VT_I2 | VT_BYREF;
    v.piVal = value;
    return v;
}

VARIANT RefI4(int32_t *value) {
    VARIANT v;
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = value;
    return v;
}

// A callee can replace the BSTR itself through this; the caller's variable stays the owner.
VARIANT RefText(BSTR *value) {
    VARIANT v;
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = value;
    return v;
}

VARIANT RefVariant(VARIANT *value) {
    VARIANT v;
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = value;
    return v;
}

// The result may be v, the variant it points at, or scratch, so all of them must outlive it. Texts
// and objects placed in scratch are borrowed from the caller's storage: never clear it.
const VARIANT &Deref(const VARIANT &v, VARIANT &scratch) {
    if (!(v.vt & VT_BYREF)) return v;
    const uint16_t base = v.vt & ~VT_BYREF;
    // A null reference reads as VT_EMPTY.
    if (!v.byref) {
        VariantInit(&scratch);
        return scratch;
    }
    // A variant reference may lead to another reference, hence the recursion: RefVariant over
    // RefI4 over 7 ends as VT_I4 with 7.
    if (base == VT_VARIANT) return Deref(*v.pvarVal, scratch);
    scratch.vt = base;
    switch (base) {
    case VT_I2: scratch.iVal = *v.piVal; break;
    case VT_BOOL: scratch.boolVal = *v.piVal; break;
    case VT_I4: scratch.lVal = *v.plVal; break;
    case VT_I8: scratch.llVal = *static_cast<int64_t *>(v.byref); break;
    case VT_R8:
    case VT_DATE: scratch.dblVal = *v.pdblVal; break;
    case VT_BSTR: scratch.bstrVal = *v.pbstrVal; break;
    case VT_UNKNOWN:
    case VT_DISPATCH: scratch.punkVal = *static_cast<IUnknown **>(v.byref); break;
    default: VariantInit(&scratch); break;
    }
    return scratch;
}

// *value is written only on success. Empty, null, date and object variants are refused.
bool VariantToInt(const VARIANT &in, int64_t *value) {
    VARIANT scratch;
    const VARIANT &v = Deref(in, scratch);
    switch (v.vt) {
    case VT_I2: *value = v.iVal; return true;
    // True is -1 here, as VARIANT_TRUE is, whatever non-zero value was stored.
    case VT_BOOL: *value = v.boolVal ? -1 : 0; return true;
    case VT_I4: *value = v.lVal; return true;
    case VT_I8: *value = v.llVal; return true;
    case VT_R8:
        // NaN and infinity have no integer; other reals round half away from zero, 2.5 to 3 and
        // -2.5 to -3.
        if (!std::isfinite(v.dblVal)) return false;
        *value = int64_t(std::llround(v.dblVal));
        return true;
    case VT_BSTR: {
        bool ok = false;
        // " 42 " gives 42, while "4.5" fails.
        const qlonglong n = BstrToQString(v.bstrVal).trimmed().toLongLong(&ok);
        if (ok) *value = n;
        return ok;
    }
    default: return false;
    }
}

bool VariantToText(const VARIANT &in, QString *text) {
    VARIANT scratch;
    const VARIANT &v = Deref(in, scratch);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: text->clear(); return true;
    case VT_BSTR: *text = BstrToQString(v.bstrVal); return true;
    case VT_I2: *text = QString::number(v.iVal); return true;
    case VT_I4: *text = QString::number(v.lVal); return true;
    case VT_I8: *text = QString::number(v.llVal); return true;
    // Thirteen significant digits drop binary noise: 0.1 + 0.2 prints as 0.3.
    case VT_R8: *text = QString::number(v.dblVal, 'g', 13); return true;
    case VT_BOOL: *text = v.boolVal ? QStringLiteral("True") : QStringLiteral("False"); return true;
    default: return false;
    }
}

QVariant VariantToQVariant(const VARIANT &in) {
    VARIANT scratch;
    const VARIANT &v = Deref(in, scratch);
    switch (v.vt) {
    case VT_I2: return int(v.iVal);
    case VT_I4: return int(v.lVal);
    case VT_I8: return qlonglong(v.llVal);
    case VT_R8: return v.dblVal;
    case VT_BOOL: return v.boolVal != 0;
    case VT_DATE: return OleDateToDateTime(v.date);
    case VT_BSTR: return BstrToQString(v.bstrVal);
    default: return {};
    }
}

VARIANT VariantFromQVariant(const QVariant &value) {
    VARIANT v;
    if (!value.isValid() || value.isNull()) {
        v.vt = VT_NULL;
        return v;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        v.vt = VT_BOOL;
        v.boolVal = value.toBool() ? -1 : 0;
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        v.vt = VT_I8;
        v.llVal = value.toLongLong();
        return v;
    case QMetaType::Double:
    case QMetaType::Float: return MakeR8(value.toDouble());
    case QMetaType::QDateTime:
        v.vt = VT_DATE;
        v.date = DateTimeToOleDate(value.toDateTime());
        return v;
    case QMetaType::QDate:
        v.vt = VT_DATE;
        v.date = DateTimeToOleDate(QDateTime(value.toDate(), QTime(0, 0)));
        return v;
    default: return MakeText(value.toString());
    }
}

namespace {
// Day 0; 1 January 1900 is day 2.
const QDate oleEpoch(1899, 12, 30);
}

double DateTimeToOleDate(const QDateTime &time) {
    const double days = double(oleEpoch.daysTo(time.date()));
    const double fraction = time.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight (-1.25 is 29 Dec 06:00).
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime OleDateToDateTime(double date) {
    const double whole = std::trunc(date);
    // Truncating toward zero and dropping the sign mirrors DateTimeToOleDate: -1.25 splits into
    // day -1 and 0.25, which is 06:00 on 29 December 1899.
    const double fraction = std::fabs(date - whole);
    const qint64 msecs = qint64(std::llround(fraction * 86400000.0));
    QDateTime t(oleEpoch.addDays(qint64(whole)), QTime(0, 0));
    return t.addMSecs(msecs);
}

void ClearExcepInfo(EXCEPINFO *info) {
    if (!info) return;
    // Null texts pass through SysFreeString; emptying the structure afterwards lets it be cleared
    // or filled again.
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

} // namespace com
