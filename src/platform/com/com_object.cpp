/*
 * Turns a call by member name into two IDispatch steps: Resolve asks the object for the id, then
 * Invoke runs it and translates a failure into text. Call, Put and Get only shape the parameters
 * for Invoke. The outcome of the latest attempt stays in lastResult_ and lastError_ until the next
 * one overwrites it. Ids are not kept, so each call looks its name up again.
 */
#include "platform/com/com_object.h"

#include <algorithm>
#include <utility>

using namespace com;

ComObject::~ComObject() {
    Release();
}

ComObject::ComObject(ComObject &&other) noexcept
    : object_(std::exchange(other.object_, nullptr)), lastError_(std::move(other.lastError_)),
      lastResult_(other.lastResult_) {}

ComObject &ComObject::operator=(ComObject &&other) noexcept {
    if (this != &other) {
        Release();
        object_ = std::exchange(other.object_, nullptr);
        lastError_ = std::move(other.lastError_);
        lastResult_ = other.lastResult_;
    }
    return *this;
}

void ComObject::Release() {
    // object_ is null before the object's own Release runs, so a second call does nothing.
    if (object_) std::exchange(object_, nullptr)->Release();
}

bool ComObject::Resolve(const QString &member, DISPID *dispid) {
    if (!object_) {
        lastResult_ = E_POINTER;
        lastError_ = QStringLiteral("no object");
        return false;
    }
    // Must stay alive through GetIDsOfNames, as names points into its buffer.
    const std::u16string name = member.toStdU16String();
    const OLECHAR *names[] = {name.c_str()};
    lastResult_ = object_->GetIDsOfNames(IID_NULL, names, 1, 0, dispid);
    if (Failed(lastResult_)) {
        lastError_ = QStringLiteral("unknown member %1").arg(member);
        return false;
    }
    return true;
}

bool ComObject::Invoke(const QString &member, uint16_t flags, DISPPARAMS &params, VARIANT *result) {
    DISPID dispid = DISPID_UNKNOWN;
    if (!Resolve(member, &dispid)) return false;
    EXCEPINFO info;
    uint32_t argumentError = 0;
    VARIANT ignored;
    lastResult_ = object_->Invoke(dispid, IID_NULL, 0, flags, &params, result ? result : &ignored, &info,
                                  &argumentError);
    if (!result) VariantClear(&ignored);
    lastError_.clear();
    // The argument index counts in the reversed array: of three arguments, index 0 is the last
    // one, so the text says 3 - 0 = 3.
    if (Failed(lastResult_)) {
        if (lastResult_ == DISP_E_EXCEPTION && info.bstrDescription)
            lastError_ = BstrToQString(info.bstrDescription);
        else if (lastResult_ == DISP_E_TYPEMISMATCH || lastResult_ == DISP_E_PARAMNOTFOUND)
            lastError_ = QStringLiteral("%1: argument %2 has the wrong type")
                             .arg(member)
                             .arg(params.cArgs - argumentError);
        else
            lastError_ = QStringLiteral("%1 failed (0x%2)")
                             .arg(member)
                             .arg(uint32_t(lastResult_), 8, 16, QLatin1Char('0'));
    }
    ClearExcepInfo(&info);
    return Succeeded(lastResult_);
}

bool ComObject::Call(const QString &member, std::vector<VARIANT> &arguments, VARIANT *result) {
    if (result) VariantClear(result);
    // Plain structure copies, so both arrays refer to the same texts and objects; only the caller
    // clears them.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = uint32_t(reversed.size());
    const bool ok = Invoke(member, DISPATCH_METHOD, params, result);
    // The object may have written through by-reference arguments; hand the values back.
    std::copy(reversed.rbegin(), reversed.rend(), arguments.begin());
    return ok;
}

bool ComObject::Put(const QString &property, const VARIANT &value) {
    VARIANT argument = value;
    // By COM convention a property put names its only argument with this id, marking it as the new
    // value.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = &argument;
    params.cArgs = 1;
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
    return Invoke(property, DISPATCH_PROPERTYPUT, params, nullptr);
}

bool ComObject::Get(const QString &property, VARIANT *value) {
    // Releases the old content, so value has to be an initialised variant.
    VariantClear(value);
    DISPPARAMS params;
    return Invoke(property, DISPATCH_PROPERTYGET, params, value);
}
