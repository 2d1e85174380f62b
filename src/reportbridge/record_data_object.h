#pragma once
// An open record set of the bridge, handed to the report library as an IRecordData object.

#include "platform/com/record_data.h"
#include "platform/db/record_set.h"

#include <atomic>
#include <memory>

class RecordDataObject final : public com::IRecordData {
  public:
    // Takes the open record set; the object starts with one reference.
    explicit RecordDataObject(std::unique_ptr<RecordSet> records);

    com::HRESULT QueryInterface(const com::IID &iid, void **object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int32_t FieldCount() override;
    com::HRESULT FieldName(int32_t field, com::BSTR *name) override;
    int32_t RecordCount() override;
    com::HRESULT Value(int32_t row, int32_t field, com::VARIANT *value) override;

  private:
    ~RecordDataObject();
    std::atomic<uint32_t> references_{1};
    std::unique_ptr<RecordSet> records_;
};
