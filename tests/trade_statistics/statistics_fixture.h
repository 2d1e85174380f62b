#pragma once
// A small clinic over two months for the statistics and the fund ledger windows, with the
// operator 王五 holding every right and the clock at Tuesday 2024-03-05 10:00.
//
// Records (YD_Zd) and their drug lines (次数 × 剂量 = quantity, 单价, 进价):
//   R1 处方 张三 2024-02-10 09:00, 张医生: L1 阿莫西林 2×1.5=3 at 10 (cost 6), L2 板蓝根 1×2=2 at 5 (3)
//   R2 药品零售 李梅 2024-02-29 23:59:59: L3 阿莫西林 1×3=3 at 12 (6)
//   R3 处方 李梅 2024-03-01 00:00:00, 李医生: L4 阿莫西林 1 at 10 (6); L5 布洛芬 3 at 4 (2), not
//      dispensed (增减 0)
//   R4 药品零售 张三 2024-03-05 08:30: L6 板蓝根 1×4=4 at 5 (3)
//   R5 购进退货 张三 2024-03-05 09:00: L7 阿莫西林 1×2=2 at 8 (6)
//   L8 a pending line of 王五 (对应ID 0) 布洛芬 1 at 4
// Service lines (次数 × 单价): S1 R1 针灸 1×30 on 02-10; S2 R3 针灸 2×30 at 03-01 00:00;
//   R6 服务收费 张三 2024-03-05 09:30: S3 推拿 1×50, S4 针灸 1×30; S5 a pending 推拿 1×50.
// Every drug line that left stock has 增减 -1; the service lines keep 0 (the service window's).

#include "core/settings.h"
#include "support/database_test.h"

#include <QDateTime>
#include <QStringList>
#include <ostream>

class GridControl;

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

struct StatisticsIds {
    qint64 zhang = 0, li = 0;                    // YD_Hz
    qint64 amoxicillin = 0, banlangen = 0, ibuprofen = 0;  // YD_Yp
    qint64 r[7] = {};                            // r[1]..r[6]
    qint64 l[9] = {};                            // l[1]..l[8]
    qint64 s[6] = {};                            // s[1]..s[5]
};

class StatisticsTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static QDateTime Clock() { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); }
    // Rights of the operator: "是" all, otherwise only the listed ones.
    void grantOnly(const QString &rights);
    void actAs(const QString &personName);

    // The grid's texts of one column, data rows only (the totals row left out).
    static QStringList column(const GridControl &grid, int col);
    // The totals row's text of a column; "" when the grid has none.
    static QString total(const GridControl &grid, int col);
    // The ids as texts.
    static QStringList texts(std::initializer_list<qint64> ids);
    int logged(const QString &text);

    StatisticsIds ids;

private:
    AppSettings savedApp_;
};
