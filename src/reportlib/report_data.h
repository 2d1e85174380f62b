#pragma once
// What one report is filled from: the variables and the data sets handed in by the bridge.

#include "platform/com/record_data.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DataSet {
  public:
    // Holds a reference to the records for as long as the set lives.
    DataSet(int number, QString alias, com::IRecordData *records, int master, QString key, QString masterKey);
    ~DataSet();
    DataSet(const DataSet &other);
    DataSet &operator=(const DataSet &other);

    int number() const { return number_; }
    const QString &alias() const { return alias_; }
    int master() const { return master_; }
    const QString &key() const { return key_; }
    const QString &masterKey() const { return masterKey_; }
    const QStringList &fields() const { return fields_; }
    int rowCount() const { return rows_; }
    // Case-insensitive, as field names are read elsewhere; -1 when missing.
    int fieldIndex(const QString &name) const;
    QVariant value(int row, int field) const;

  private:
    int number_;
    QString alias_;
    com::IRecordData *records_;
    int master_;
    QString key_, masterKey_;
    QStringList fields_;
    int rows_ = 0;
};

class ReportData {
  public:
    // A second value for the same name replaces the first.
    void SetVariable(const QString &name, const QVariant &value);
    // A set with the number of an earlier one replaces it.
    void SetDataSet(const DataSet &set);
    void Clear();

    // Variables are found by name regardless of letter case (MyTitle, mytitle).
    const QVariant *variable(const QString &name) const;
    const DataSet *dataSet(const QString &alias) const;
    const DataSet *dataSetByNumber(int number) const;
    const std::vector<std::pair<QString, QVariant>> &variables() const { return variables_; }
    const std::vector<DataSet> &dataSets() const { return sets_; }

  private:
    std::vector<std::pair<QString, QVariant>> variables_;
    std::vector<DataSet> sets_;
};
