#pragma once
// The interface through which the report library reads a data set that the bridge opened: the
// "open record set" of MSetData. The rows stay in the bridge's record set; the library reads
// them through this table of calls, so it needs no copy of the database layer.

#include "platform/com/com.h"

namespace com {

// {F1F08122-B0EF-4138-8239-17C75CE8DACE}
inline constexpr IID IID_IRecordData = {
    0xF1F08122, 0xB0EF, 0x4138, {0x82, 0x39, 0x17, 0xC7, 0x5C, 0xE8, 0xDA, 0xCE}};

class IRecordData : public IUnknown {
  public:
    virtual int32_t FieldCount() = 0;
    // The field's name as the schema spells it; the caller frees it.
    virtual HRESULT FieldName(int32_t field, BSTR *name) = 0;
    virtual int32_t RecordCount() = 0;
    // The cell as a variant (VT_NULL for NULL); the caller clears it.
    virtual HRESULT Value(int32_t row, int32_t field, VARIANT *value) = 0;

  protected:
    ~IRecordData() = default;
};

} // namespace com
