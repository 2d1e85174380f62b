/*
 * Stores what a report is filled from: named variables and numbered data sets. A DataSet holds its
 * own reference to the record object, reads field names and row count once at construction and
 * fetches cells on demand. Copies share the records, so a copied ReportData stays usable after the
 * original is cleared. Names and aliases match without regard to case.
 */
#include "reportlib/report_data.h"

DataSet::DataSet(int number, QString alias, com::IRecordData *records, int master, QString key,
                 QString masterKey)
    : number_(number), alias_(std::move(alias)), records_(records), master_(master), key_(std::move(key)),
      masterKey_(std::move(masterKey)) {
    if (!records_) return;
    records_->AddRef();
    const int count = records_->FieldCount();
    for (int i = 0; i < count; ++i) {
        com::BSTR name = nullptr;
        if (records_->FieldName(i, &name) == com::S_OK)
            fields_ << com::BstrToQString(name);
        else
            fields_ << QString();
        com::SysFreeString(name);
    }
    rows_ = std::max(0, records_->RecordCount());
}

DataSet::~DataSet() {
    if (records_) records_->Release();
}

DataSet::DataSet(const DataSet &other)
    : number_(other.number_), alias_(other.alias_), records_(other.records_), master_(other.master_),
      key_(other.key_), masterKey_(other.masterKey_), fields_(other.fields_), rows_(other.rows_) {
    if (records_) records_->AddRef();
}

DataSet &DataSet::operator=(const DataSet &other) {
    if (this == &other) return *this;
    // The new reference is taken before the old one is dropped, so a record object shared by both
    // sides is never released to zero in between.
    if (other.records_) other.records_->AddRef();
    if (records_) records_->Release();
    number_ = other.number_;
    alias_ = other.alias_;
    records_ = other.records_;
    master_ = other.master_;
    key_ = other.key_;
    masterKey_ = other.masterKey_;
    fields_ = other.fields_;
    rows_ = other.rows_;
    return *this;
}

int DataSet::fieldIndex(const QString &name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    // Passing this -1 on to value() gives an invalid QVariant, so a caller may skip the check.
    return -1;
}

QVariant DataSet::value(int row, int field) const {
    if (!records_ || row < 0 || row >= rows_ || field < 0 || field >= fields_.size()) return {};
    com::VARIANT v;
    if (records_->Value(row, field, &v) != com::S_OK) return {};
    QVariant result = com::VariantToQVariant(v);
    com::VariantClear(&v);
    return result;
}

void ReportData::SetVariable(const QString &name, const QVariant &value) {
    // Setting "Total" and then "TOTAL" leaves one entry, with the first spelling and the second
    // value.
    for (auto &[n, v] : variables_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    variables_.emplace_back(name, value);
}

void ReportData::SetDataSet(const DataSet &set) {
    // The number alone identifies a set. Two numbers may carry the same alias, and dataSet() then
    // returns the one stored first.
    for (DataSet &s : sets_)
        if (s.number() == set.number()) {
            s = set;
            return;
        }
    sets_.push_back(set);
}

void ReportData::Clear() {
    variables_.clear();
    sets_.clear();
}

// The pointer refers into the stored list, so use it before variables are added or cleared.
const QVariant *ReportData::variable(const QString &name) const {
    for (const auto &[n, v] : variables_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

const DataSet *ReportData::dataSet(const QString &alias) const {
    for (const DataSet &s : sets_)
        if (s.alias().compare(alias, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const DataSet *ReportData::dataSetByNumber(int number) const {
    for (const DataSet &s : sets_)
        if (s.number() == number) return &s;
    return nullptr;
}
