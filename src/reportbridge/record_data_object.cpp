/*
 * Exposes one record set through reference-counted IRecordData calls. Each live wrapper counts in
 * ServerObjectCount, which keeps DllCanUnloadNow from answering S_OK.
 */
#include "reportbridge/record_data_object.h"

#include "reportbridge/server_counts.h"

using namespace com;

RecordDataObject::RecordDataObject(std::unique_ptr<RecordSet> records) : records_(std::move(records)) {
    ++ServerObjectCount();
}

RecordDataObject::~RecordDataObject() {
    --ServerObjectCount();
}

HRESULT RecordDataObject::QueryInterface(const IID &iid, void **object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IRecordData) {
        *object = static_cast<IRecordData *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t RecordDataObject::AddRef() {
    return ++references_;
}

uint32_t RecordDataObject::Release() {
    const uint32_t left = --references_;
    // The last release also destroys the record set through records_. The count is returned from a
    // local because the members are gone by then.
    if (left == 0) delete this;
    return left;
}

int32_t RecordDataObject::FieldCount() {
    return records_->FieldCount();
}

HRESULT RecordDataObject::FieldName(int32_t field, BSTR *name) {
    if (!name) return E_POINTER;
    if (field < 0 || field >= records_->FieldCount()) return E_INVALIDARG;
    *name = BstrFromQString(records_->FieldName(field));
    return S_OK;
}

int32_t RecordDataObject::RecordCount() {
    return records_->RecordCount();
}

HRESULT RecordDataObject::Value(int32_t row, int32_t field, VARIANT *value) {
    if (!value) return E_POINTER;
    // With 3 rows and 2 fields, row 2 field 1 is the last cell accepted; row 3 gives E_INVALIDARG
    // and leaves *value untouched.
    if (row < 0 || row >= records_->RecordCount() || field < 0 || field >= records_->FieldCount())
        return E_INVALIDARG;
    *value = VariantFromQVariant(records_->ReadValue(row, field));
    return S_OK;
}
