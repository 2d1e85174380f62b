/*
 * Serves a list of field names and rows of variants through the COM record interface, and deletes
 * itself when its last reference is released.
 */
#pragma once
// A data set held in memory, handed to the report library as the bridge hands its record sets.

#include "platform/com/record_data.h"

#include <QStringList>
#include <QVariant>
#include <atomic>
#include <vector>

class MemoryRecords final : public com::IRecordData {
  public:
    MemoryRecords(QStringList fields, std::vector<QVariantList> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    com::HRESULT QueryInterface(const com::IID &iid, void **object) override {
        if (iid == com::IID_IUnknown || iid == com::IID_IRecordData) {
            *object = static_cast<com::IRecordData *>(this);
            AddRef();
            return com::S_OK;
        }
        *object = nullptr;
        return com::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    int32_t FieldCount() override { return int32_t(fields_.size()); }
    // QStringList::value gives an empty string for an index outside the list, and the result is
    // still S_OK.
    com::HRESULT FieldName(int32_t field, com::BSTR *name) override {
        *name = com::BstrFromQString(fields_.value(field));
        return com::S_OK;
    }
    int32_t RecordCount() override { return int32_t(rows_.size()); }
    // The row must lie in 0..RecordCount()-1; a field past the end of a short row is converted
    // from an invalid QVariant.
    com::HRESULT Value(int32_t row, int32_t field, com::VARIANT *value) override {
        *value = com::VariantFromQVariant(rows_[size_t(row)].value(field));
        return com::S_OK;
    }

  private:
    ~MemoryRecords() = default;
    // Starts at 1: the creator holds the first reference and ends it with Release.
    std::atomic<uint32_t> references_{1};
    QStringList fields_;
    std::vector<QVariantList> rows_;
};
