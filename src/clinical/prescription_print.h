#pragma once
// The printed prescription: the visit and its 处方 lines handed to the report bridge with the
// template of its kind. Print only after the save has committed: the bridge reads the visit on
// its own connection.

#include <QString>

// "chufang.fr3" for "西药处方", "chufang_zy.fr3" for any other kind.
QString PrescriptionTemplateName(const QString &kind);
// RunDirectory() + "/data/Fr/" + the template of the kind.
QString PrescriptionTemplatePath(const QString &kind);

// The variables 单位名称 and 大写 (the total in capital numerals), the data sets Ado1 (the visit
// with its patient) and Ado2 (its 处方 lines, 小计 = 剂量 × 次数 × 单价), then the print or
// preview in the print mode. A bridge that cannot be created tells the user and prints nothing.
void PrintPrescription(const QString &visitId, const QString &total, const QString &templatePath,
                       int printMode);
