-- The rows an empty database needs: the first account (its first login asks for a password)
-- and the roots of the dropdown lists that the windows fill their combo boxes from.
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
