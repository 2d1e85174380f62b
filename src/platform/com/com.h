#pragma once
// Our own minimal COM ABI: GUIDs, result codes, the three base interfaces in the usual slot
// order, a tagged variant for the argument forms the report bridge uses, and BSTR-like texts.
// Both sides of every call are built by us, so the layout only has to agree with itself.
// Texts are UTF-16 (char16_t), as OLECHAR is; a BSTR carries its byte length before the
// characters and ends with a NUL, so code that treats it as a plain string keeps working.

#include <QString>
#include <QVariant>
#include <cstdint>

namespace com {

using HRESULT = int32_t;
using DISPID = int32_t;
using LCID = uint32_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR *;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111);
constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);

inline bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
inline bool Failed(HRESULT hr) {
    return hr < 0;
}

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    friend bool operator==(const GUID &, const GUID &) = default;
};
using IID = GUID;
using CLSID = GUID;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces required, hex digits in either case.
HRESULT CLSIDFromString(const OLECHAR *text, CLSID *clsid);
bool GuidFromString(const QString &text, GUID *guid);
QString GuidToString(const GUID &guid); // upper case, with braces

extern const IID IID_IUnknown;      // {00000000-0000-0000-C000-000000000046}
extern const IID IID_IClassFactory; // {00000001-0000-0000-C000-000000000046}
extern const IID IID_IDispatch;     // {00020400-0000-0000-C000-000000000046}
extern const IID IID_NULL;

class IUnknown {
  public:
    virtual HRESULT QueryInterface(const IID &iid, void **object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IUnknown() = default; // released, never deleted through the interface
};

class IClassFactory : public IUnknown {
  public:
    virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **object) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// --- BSTR ---------------------------------------------------------------------------------
BSTR SysAllocString(const OLECHAR *text);
BSTR SysAllocStringLen(const OLECHAR *text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text); // characters, 0 for a null BSTR
BSTR BstrFromQString(const QString &text);
QString BstrToQString(BSTR text);

// --- VARIANT ------------------------------------------------------------------------------
enum VARTYPE : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_DATE = 7, // an OLE automation date: days since 1899-12-30, the time as a fraction
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,    // VARIANT_TRUE is -1
    VT_VARIANT = 12, // only with VT_BYREF
    VT_UNKNOWN = 13,
    VT_I8 = 20,
    VT_BYREF = 0x4000,
};

class IDispatch;

struct VARIANT {
    uint16_t vt = VT_EMPTY;
    uint16_t reserved1 = 0, reserved2 = 0, reserved3 = 0;
    union {
        int16_t iVal;
        int32_t lVal;
        int64_t llVal;
        double dblVal;
        double date;
        int16_t boolVal;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        int16_t *piVal;
        int32_t *plVal;
        double *pdblVal;
        BSTR *pbstrVal;
        VARIANT *pvarVal;
        void *byref;
    };
    VARIANT() : llVal(0) {}
};
static_assert(sizeof(VARIANT) == 16);

void VariantInit(VARIANT *v);
// Frees an owned text and releases an owned object; a by-reference variant owns nothing.
HRESULT VariantClear(VARIANT *v);
HRESULT VariantCopy(VARIANT *target, const VARIANT *source);

// Constructors of owned values (the caller clears them).
VARIANT MakeI2(int16_t value);
VARIANT MakeI4(int32_t value);
VARIANT MakeR8(double value);
VARIANT MakeText(const QString &text);
// By-reference forms: the variant points at the caller's storage and owns nothing.
VARIANT RefI2(int16_t *value);
VARIANT RefI4(int32_t *value);
VARIANT RefText(BSTR *value);
VARIANT RefVariant(VARIANT *value);

// Follows VT_BYREF (and a variant held by reference) to the value itself.
const VARIANT &Deref(const VARIANT &v, VARIANT &scratch);
// Coercions of the argument forms: false when the variant holds no such value.
bool VariantToInt(const VARIANT &v, int64_t *value);
bool VariantToText(const VARIANT &v, QString *text);
// Any scalar as a QVariant: texts as QString, dates as QDateTime, empty and null as null.
QVariant VariantToQVariant(const VARIANT &v);
// A database value as a variant: null, integers (I8), reals, booleans, dates and texts.
VARIANT VariantFromQVariant(const QVariant &value);
double DateTimeToOleDate(const QDateTime &time);
QDateTime OleDateToDateTime(double date);

// --- IDispatch ----------------------------------------------------------------------------
constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

struct DISPPARAMS {
    VARIANT *rgvarg = nullptr; // the arguments in reverse order: rgvarg[0] is the last one
    DISPID *rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
    uint16_t wCode = 0;
    uint16_t wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    uint32_t dwHelpContext = 0;
    void *pvReserved = nullptr;
    void *pfnDeferredFillIn = nullptr;
    HRESULT scode = 0;
};
// Frees the texts of an EXCEPINFO and empties it.
void ClearExcepInfo(EXCEPINFO *info);

class IDispatch : public IUnknown {
  public:
    virtual HRESULT GetTypeInfoCount(uint32_t *count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, void **typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(const IID &iid, const OLECHAR **names, uint32_t count, LCID lcid,
                                  DISPID *dispids) = 0;
    virtual HRESULT Invoke(DISPID member, const IID &iid, LCID lcid, uint16_t flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *exception, uint32_t *argumentError) = 0;

  protected:
    ~IDispatch() = default;
};

// The exports of an in-process server, as the loader looks them up.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID &clsid, const IID &iid, void **object);
using DllCanUnloadNowFunction = HRESULT (*)();

} // namespace com
