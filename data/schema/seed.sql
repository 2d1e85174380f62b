-- The rows an empty database needs: the first account (its first login asks for a password),
-- the walk-in customer who pays when the counters have no chosen payer, the roots of the
-- dropdown lists that the windows fill their combo boxes from, and the payment methods.
INSERT INTO _Admin (名称, 密码, 姓名, 科室, 权限, 全部权限) VALUES ('admin', '', '管理员', '', '', '是');

INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('付款方式', 0, '是', 1);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('供应商', 0, '是', 2);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('仓库', 0, '是', 3);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('收支科目', 0, '是', 4);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('诊断', 0, '是', 5);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('症状', 0, '是', 6);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('医嘱', 0, '是', 7);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('用法用量', 0, '是', 8);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('科室', 0, '是', 9);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('单位', 0, '是', 10);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('费别', 0, '是', 11);
INSERT INTO _Parameter (名称, 父节点, 显示, 排序) VALUES ('类别', 0, '是', 12);

INSERT INTO _Parameter (名称, 父节点, 显示, 排序)
SELECT v.名称, root.编号, '是', v.排序
FROM (
    SELECT '现金' AS 名称, 1 AS 排序 UNION ALL SELECT '微信', 2 UNION ALL SELECT '支付宝', 3
    UNION ALL SELECT '银行卡', 4
) v
JOIN _Parameter root ON root.名称 = '付款方式' AND root.父节点 = 0;

INSERT INTO YD_Hz (卡号, 姓名, 姓名简拼, 性别, 年龄, 出生日期, 医疗证号, 身份证号, 住址, 联系方式, 婚姻状况, 民族, 文化, 职业, 既往史)
VALUES ('', '散客', 'sk', '', '', '', '', '', '', '', '', '', '', '', '');
