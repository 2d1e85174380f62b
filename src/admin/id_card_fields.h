#pragma once
// The six texts of a recognised resident ID card, as the ID-card window hands them to the
// window that opened it (the module window fills a patient's inputs from them).

#include <QString>

struct IdCardFields {
    QString name;     // 姓名
    QString gender;   // 性别
    QString ethnic;   // 民族
    QString birthday; // 出生日期, as the service writes it
    QString address;  // 住址
    QString idNumber; // 身份证号
};

// The copy handed over by the ID-card window's 保存数据.
IdCardFields &handedIdCardFields();
