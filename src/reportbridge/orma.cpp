/*
 * Exposes report printing as a COM automation object whose members are found by name and called
 * through Invoke. A caller sets the connection properties, calls 打印头 to connect and open a report,
 * adds variables and data sets, and ends with 打印尾. Invoke checks and converts the arguments, then
 * hands them to a typed method that returns an HRESULT and a reason, which becomes the COM
 * exception text. reportOpen_ enforces the order of calls, while connection_ and dataSets_ keep
 * the records readable until the next 打印头 or the object's end.
 */
#include "reportbridge/orma.h"

#include "platform/db/record_set.h"
#include "reportbridge/record_data_object.h"
#include "reportbridge/server_counts.h"

#include <algorithm>
#include <array>

using namespace com;

namespace {

enum class MemberKind { TextProperty, KindProperty, Method };

// One row of the dispatch table. Invoke requires exactly this number of arguments for a method, so
// none are optional; for properties the count depends on whether the call reads or writes.
struct Member {
    const char16_t *name;
    DISPID id;
    MemberKind kind;
    uint32_t arguments; // methods only
};

// A new method needs a row here and a case in Invoke. A new text property also needs a place in
// the texts array of Property, which is indexed by DISPID.
const std::array<Member, 10> members = {{
    {u"数据库_类型", orma_dispid::数据库_类型, MemberKind::KindProperty, 0},
    {u"数据库_IP", orma_dispid::数据库_IP, MemberKind::TextProperty, 0},
    {u"数据库_名称", orma_dispid::数据库_名称, MemberKind::TextProperty, 0},
    {u"数据库_用户名", orma_dispid::数据库_用户名, MemberKind::TextProperty, 0},
    {u"数据库_密码", orma_dispid::数据库_密码, MemberKind::TextProperty, 0},
    {u"Access_地址", orma_dispid::Access_地址, MemberKind::TextProperty, 0},
    {u"打印头", orma_dispid::打印头, MemberKind::Method, 9},
    {u"打印尾", orma_dispid::打印尾, MemberKind::Method, 3},
    {u"添加变量", orma_dispid::添加变量, MemberKind::Method, 2},
    {u"添加动态数据", orma_dispid::添加动态数据, MemberKind::Method, 6},
}};

const Member *FindMember(DISPID id) {
    for (const Member &m : members)
        if (m.id == id) return &m;
    return nullptr;
}

// A value of an ADO connection string: quoted when it holds a separator or quote, so that a
// password such as "a;Data Source=x" stays one value. False when no quoting can hold it.
bool ConnectionValue(const QString &value, QString *out) {
    static const QString special = QStringLiteral(";{}\"'=");
    // Outer blanks also force quoting, since they could be lost from a bare value. An empty value
    // counts as plain.
    const bool plain = value.trimmed() == value &&
                       std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (plain) {
        *out = value;
        return true;
    }
    // Takes the first quoting whose closing character is absent from the value: a;b becomes {a;b},
    // and a}b becomes "a}b" in double quotes. A value holding }, " and ' together has no form
    // left.
    if (!value.contains(u'}'))
        *out = u'{' + value + u'}';
    else if (!value.contains(u'"'))
        *out = u'"' + value + u'"';
    else if (!value.contains(u'\''))
        *out = u'\'' + value + u'\'';
    else
        return false;
    return true;
}

// Gives an empty text for a value that cannot be quoted. PrintHead therefore tests the values
// itself before it opens the connection.
QString Quoted(const QString &value) {
    QString out;
    return ConnectionValue(value, &out) ? out : QString();
}

// The strings pass to the caller, who frees them under COM's rules. A null exception is allowed,
// for callers that want no details.
void SetException(EXCEPINFO *exception, const QString &description) {
    if (!exception) return;
    ClearExcepInfo(exception);
    exception->bstrSource = BstrFromQString(QStringLiteral("Ormalink.Orma"));
    exception->bstrDescription = BstrFromQString(description);
    exception->scode = E_FAIL;
}

// The argument at left-to-right position `index` of a call with `count` arguments.
const VARIANT &Argument(const DISPPARAMS *params, uint32_t index) {
    // COM passes arguments last first: with three arguments, index 0 is rgvarg[2]. The index must
    // be below cArgs, which Invoke ensures by checking the count beforehand.
    return params->rgvarg[params->cArgs - 1 - index];
}

} // namespace

Orma::Orma() {
    ++ServerObjectCount();
}

Orma::~Orma() {
    // A report left open (a data set failed, the caller gave up) must not keep record sets of a
    // connection that is about to close.
    CloseLibraryReport();
    // Gives up this object's own reference to each set; a set that is still referenced elsewhere
    // lives on.
    for (RecordDataObject *set : dataSets_)
        set->Release();
    dataSets_.clear();
    // Comes after the sets are released, because their records were bound to this connection.
    connection_.reset();
    --ServerObjectCount();
}

// The three interfaces share one pointer, and the caller receives a counted reference to release.
// On an unknown interface the output is set to null, as COM requires.
HRESULT Orma::QueryInterface(const IID &iid, void **object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID__Orma) {
        *object = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t Orma::AddRef() {
    return ++references_;
}

uint32_t Orma::Release() {
    // Kept in a local because the members are gone after the delete.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT Orma::GetTypeInfoCount(uint32_t *count) {
    if (!count) return E_POINTER;
    *count = 0; // no type library: callers bind by name
    return S_OK;
}

HRESULT Orma::GetTypeInfo(uint32_t, LCID, void **typeInfo) {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
}

// The first name is the member and any others are argument names. With count above 1 the result is
// DISP_E_UNKNOWNNAME even when the member was found, but dispids[0] still holds its id.
HRESULT Orma::GetIDsOfNames(const IID &, const OLECHAR **names, uint32_t count, LCID, DISPID *dispids) {
    if (!names || !dispids || count == 0) return E_INVALIDARG;
    const QString wanted = QString::fromUtf16(names[0]);
    DISPID found = DISPID_UNKNOWN;
    for (const Member &m : members)
        if (wanted.compare(QString::fromUtf16(m.name), Qt::CaseInsensitive) == 0) found = m.id;
    dispids[0] = found;
    // No member takes named arguments.
    for (uint32_t i = 1; i < count; ++i)
        dispids[i] = DISPID_UNKNOWN;
    return found == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

// Checks run from the general to the specific: interface, member, kind of call, argument count,
// then argument types. The typed methods can thus rely on values that are already converted and in
// range.
HRESULT Orma::Invoke(DISPID member, const IID &iid, LCID, uint16_t flags, DISPPARAMS *params, VARIANT *result,
                     EXCEPINFO *exception, uint32_t *argumentError) {
    if (!(iid == IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const Member *m = FindMember(member);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    // Null params count as a call without arguments, which is enough to read a property.
    DISPPARAMS none;
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    // Properties branch off before the test for named arguments, because a COM property write
    // normally passes its value as a named argument.
    if (m->kind != MemberKind::Method) return Property(member, flags, params, result, argumentError);
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs > 0) return DISP_E_PARAMNOTFOUND;
    if (params->cArgs != m->arguments) return DISP_E_BADPARAMCOUNT;

    // Reports the position in rgvarg, not the left-to-right one: a bad first argument of nine
    // gives 8.
    auto mismatch = [&](uint32_t index) {
        if (argumentError) *argumentError = params->cArgs - 1 - index;
        return DISP_E_TYPEMISMATCH;
    };
    // The range test comes before the narrowing casts below, so a value such as 70000 for a 16-bit
    // argument is a type mismatch instead of wrapping.
    auto integer = [&](uint32_t index, int64_t low, int64_t high, int64_t *value) {
        return VariantToInt(Argument(params, index), value) && *value >= low && *value <= high;
    };
    auto text = [&](uint32_t index, QString *value) { return VariantToText(Argument(params, index), value); };

    QString reason;
    HRESULT hr = S_OK;
    switch (member) {
    case orma_dispid::打印头: {
        // All nine are converted before PrintHead runs, so a bad argument changes neither the
        // connection nor the report.
        int32_t switches[9];
        for (uint32_t i = 0; i < 9; ++i) {
            int64_t v = 0;
            if (!integer(i, INT32_MIN, INT32_MAX, &v)) return mismatch(i);
            switches[i] = int32_t(v);
        }
        hr = PrintHead(switches, &reason);
        break;
    }
    case orma_dispid::打印尾: {
        QString templatePath, printer;
        int64_t mode = 0;
        if (!text(0, &templatePath)) return mismatch(0);
        if (!integer(1, INT16_MIN, INT16_MAX, &mode)) return mismatch(1);
        if (!text(2, &printer)) return mismatch(2);
        hr = PrintTail(templatePath, int16_t(mode), printer, &reason);
        break;
    }
    // Both arguments go on unconverted, so a variable may hold any type that the library accepts.
    case orma_dispid::添加变量: hr = AddVariable(Argument(params, 0), Argument(params, 1), &reason); break;
    case orma_dispid::添加动态数据: {
        int64_t number = 0, master = 0;
        QString sql, alias, key, masterKey;
        if (!integer(0, INT16_MIN, INT16_MAX, &number)) return mismatch(0);
        if (!text(1, &sql)) return mismatch(1);
        if (!text(2, &alias)) return mismatch(2);
        if (!integer(3, INT16_MIN, INT16_MAX, &master)) return mismatch(3);
        if (!text(4, &key)) return mismatch(4);
        if (!text(5, &masterKey)) return mismatch(5);
        hr = AddDataSet(int16_t(number), sql, alias, int16_t(master), key, masterKey, &reason);
        break;
    }
    }
    // Methods return no value, so the result is set empty whether the call succeeded or failed.
    if (result) VariantInit(result);
    if (Failed(hr)) {
        SetException(exception, reason);
        // DISP_E_EXCEPTION tells the caller to read the exception record; without one, the plain
        // failure code is all it can get.
        return exception ? DISP_E_EXCEPTION : hr;
    }
    return S_OK;
}

// Reads or writes one property. Writing only stores the value: the connection uses it at the next
// 打印头, so a change made later does not affect an open report.
HRESULT Orma::Property(DISPID member, uint16_t flags, DISPPARAMS *params, VARIANT *result,
                       uint32_t *argumentError) {
    // The order must follow the DISPIDs, which have to be consecutive from 数据库_IP to Access_地址, as
    // the offset from the first is the index.
    QString *texts[] = {&host_, &database_, &user_, &password_, &accessPath_};
    QString *textProperty =
        member == orma_dispid::数据库_类型 ? nullptr : texts[member - orma_dispid::数据库_IP];
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        const VARIANT &value = params->rgvarg[0];
        if (textProperty) {
            if (!VariantToText(value, textProperty)) {
                if (argumentError) *argumentError = 0;
                return DISP_E_TYPEMISMATCH;
            }
        } else {
            int64_t kind = 0;
            // On a mismatch kind_ keeps its old value.
            if (!VariantToInt(value, &kind) || kind < INT16_MIN || kind > INT16_MAX) {
                if (argumentError) *argumentError = 0;
                return DISP_E_TYPEMISMATCH;
            }
            kind_ = int16_t(kind);
        }
        return S_OK;
    }
    // Tested as a bit, so a caller that combines the method and property-get flags can read as
    // well.
    if (flags & DISPATCH_PROPERTYGET) {
        if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (!result) return E_POINTER;
        // Clearing frees what the result held, so the caller must pass an initialised VARIANT.
        VariantClear(result);
        *result = textProperty ? MakeText(*textProperty) : MakeI2(kind_);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Each value passes through Quoted, so a separator inside a password cannot start a new setting.
QString Orma::SqlServerConnectionString() const {
    return QStringLiteral("DRIVER={sql server};SERVER=") + Quoted(host_) + QStringLiteral(";UID=") +
           Quoted(user_) + QStringLiteral(";PWD=") + Quoted(password_) + QStringLiteral(";DATABASE=") +
           Quoted(database_);
}

QString Orma::AccessConnectionString() const {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=") +
           Quoted(password_) + QStringLiteral(";Data Source=") + Quoted(accessPath_);
}

// Starts a report in a fixed order: drop the old data sets, connect, load the library, then create
// and set up the report. A failure on the way returns at once with the reason filled in.
HRESULT Orma::PrintHead(const int32_t switches[9], QString *reason) {
    // The old sets are bound to the connection that is replaced just below, so they go first.
    for (RecordDataObject *set : dataSets_)
        set->Release();
    dataSets_.clear();
    connection_ = std::make_unique<DbConnection>();
    // Zero selects Access and any other kind SQL Server.
    const QString connectionString = kind_ != 0 ? SqlServerConnectionString() : AccessConnectionString();
    // Kinds 2 and above build the string but never open it: data sets then have no connection.
    if (kind_ < 2) {
        // All five values are tested whichever string was built, so an unquotable Access path also
        // stops a SQL Server report.
        for (const QString *value : {&host_, &user_, &password_, &database_, &accessPath_}) {
            QString ignored;
            if (!ConnectionValue(*value, &ignored)) {
                *reason = QStringLiteral("数据库连接参数含有无法传递的字符！");
                return E_INVALIDARG;
            }
        }
        if (!connection_->OpenConnectionString(connectionString)) {
            *reason = QStringLiteral("报表数据库连接失败：%1").arg(connection_->lastError());
            return E_FAIL;
        }
    }
    // The library stays loaded after the first report, and later ones reuse it.
    if (!library_.loaded() && !library_.Load(ReportLibraryPath(), reason)) return E_FAIL;
    // Set before the first library call, so that a failure in the calls below still leads to
    // MClose when the object is destroyed.
    reportOpen_ = true;
    // The order matters and evaluation stops at the first nonzero status: create, clear, then set
    // the nine switches.
    if (library_.MCreate(0) != 0 || library_.MClearAll() != 0 ||
        library_.MButtons(switches[0], switches[1], switches[2], switches[3], switches[4], switches[5],
                          switches[6], switches[7], switches[8]) != 0) {
        *reason = QStringLiteral("报表库无法建立报表！");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Orma::AddVariable(const VARIANT &name, const VARIANT &value, QString *reason) {
    if (!reportOpen_) {
        *reason = QStringLiteral("添加变量之前没有调用打印头！");
        return E_FAIL;
    }
    // Passed on by value: the library copies what it keeps.
    VARIANT nameScratch, valueScratch;
    const VARIANT &n = Deref(name, nameScratch);
    const VARIANT &v = Deref(value, valueScratch);
    if (library_.MAddV(n, v) != 0) {
        QString label;
        VariantToText(n, &label);
        *reason = QStringLiteral("报表变量“%1”无法添加！").arg(label);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Orma::AddDataSet(int16_t number, const QString &sql, const QString &alias, int16_t master,
                         const QString &key, const QString &masterKey, QString *reason) {
    if (!reportOpen_) {
        *reason = QStringLiteral("添加动态数据之前没有调用打印头！");
        return E_FAIL;
    }
    // Reached with kind 2 or above, where 打印头 succeeds without opening a connection.
    if (!connection_ || !connection_->isOpen()) {
        *reason = QStringLiteral("报表数据库没有连接，无法读取数据集“%1”！").arg(alias);
        return E_FAIL;
    }
    auto records = std::make_unique<RecordSet>();
    records->Bind(*connection_);
    if (!records->Open(sql)) {
        *reason = QStringLiteral("数据集“%1”读取失败：%2").arg(alias, connection_->lastError());
        return E_FAIL;
    }
    // Takes over the records, so that they last as long as the object the library reads them
    // through.
    auto *set = new RecordDataObject(std::move(records));
    // Stored before the library sees it, so the reference is released later even if MSetData
    // fails.
    dataSets_.push_back(set);
    VARIANT aliasValue = MakeText(alias), keyValue = MakeText(key), masterKeyValue = MakeText(masterKey);
    const int32_t status = library_.MSetData(number, set, aliasValue, master, keyValue, masterKeyValue);
    // The status is judged after the clearing, so a failed call leaks none of the three texts.
    VariantClear(&aliasValue);
    VariantClear(&keyValue);
    VariantClear(&masterKeyValue);
    if (status != 0) {
        *reason = QStringLiteral("数据集“%1”无法交给报表库！").arg(alias);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Orma::PrintTail(const QString &templatePath, int16_t mode, const QString &printer, QString *reason) {
    if (!reportOpen_) {
        *reason = QStringLiteral("打印尾之前没有调用打印头！");
        return E_FAIL;
    }
    VARIANT templateValue = MakeText(templatePath), printerValue = MakeText(printer);
    const int32_t status = library_.MPrintReport(mode, 0, templateValue, printerValue);
    VariantClear(&templateValue);
    VariantClear(&printerValue);
    // Runs before the status is judged, so the report is closed after a failed print too, and
    // another 打印尾 needs a new 打印头. The data sets and the connection stay until then or until the
    // object ends.
    CloseLibraryReport();
    if (status != 0) {
        // The library has told the user what went wrong; the caller only learns that it did.
        *reason = QString();
        return E_FAIL;
    }
    return S_OK;
}

// Can be called repeatedly: the flag is cleared, so the destructor does nothing more after a
// finished 打印尾.
void Orma::CloseLibraryReport() {
    if (reportOpen_ && library_.loaded()) library_.MClose();
    reportOpen_ = false;
}
