-- The table-driven modules the program opens (ids 1, 2, 3, 7, 8, 17, 18), their inputs, and the
-- dropdown lists their combo boxes read. Written once for SQLite and PostgreSQL; every insert
-- is guarded so the file can run over a database that already holds some of the rows.
--
-- _Component: 对应模块ID, 对应数据库字段, 字段数据类型, 组件标签标题, 备注说明, 标签宽度, 组件宽度,
-- 下拉框参数, 组件类型, 传入数据, 必填, 组件显示, 报表显示, 排序, 表列宽.
-- A name field and its pinyin field stay next to each other: Enter in the name fills the field
-- that follows it. Label and input widths keep every row inside the 320-pixel input panel.

-- Dropdown roots the components read, and the values a new installation starts with.
INSERT INTO _Parameter (名称, 父节点, 显示, 排序)
SELECT r.名称, 0, '是', r.排序 FROM (
    SELECT '单位' AS 名称, 10 AS 排序 UNION ALL SELECT '费别', 11 UNION ALL SELECT '类别', 12
    UNION ALL SELECT '科室', 9
) r WHERE NOT EXISTS (SELECT 1 FROM _Parameter p WHERE p.名称 = r.名称 AND p.父节点 = 0);

INSERT INTO _Parameter (名称, 父节点, 显示, 排序)
SELECT v.名称, root.编号, '是', v.排序
FROM (
    SELECT '类别' AS 列表, '西药' AS 名称, 1 AS 排序 UNION ALL SELECT '类别', '中药', 2
    UNION ALL SELECT '类别', '中成药', 3
    UNION ALL SELECT '费别', '甲类', 1 UNION ALL SELECT '费别', '乙类', 2 UNION ALL SELECT '费别', '自费', 3
    UNION ALL SELECT '单位', '盒', 1 UNION ALL SELECT '单位', '瓶', 2 UNION ALL SELECT '单位', '支', 3
    UNION ALL SELECT '单位', '袋', 4 UNION ALL SELECT '单位', '片', 5 UNION ALL SELECT '单位', '粒', 6
    UNION ALL SELECT '单位', '丸', 7 UNION ALL SELECT '单位', '克', 8 UNION ALL SELECT '单位', '毫升', 9
    UNION ALL SELECT '单位', '贴', 10 UNION ALL SELECT '单位', '包', 11 UNION ALL SELECT '单位', '板', 12
    UNION ALL SELECT '单位', '次', 13 UNION ALL SELECT '单位', '千克', 14 UNION ALL SELECT '单位', '管', 15
    UNION ALL SELECT '单位', '枚', 16 UNION ALL SELECT '单位', '剂', 17
    UNION ALL SELECT '科室', '内科', 1 UNION ALL SELECT '科室', '外科', 2 UNION ALL SELECT '科室', '中医科', 3
    UNION ALL SELECT '科室', '儿科', 4 UNION ALL SELECT '科室', '妇科', 5 UNION ALL SELECT '科室', '药房', 6
) v
JOIN _Parameter root ON root.名称 = v.列表 AND root.父节点 = 0
WHERE NOT EXISTS (SELECT 1 FROM _Parameter p WHERE p.名称 = v.名称 AND p.父节点 = root.编号);

-- The modules. Their 编号 are the ids the openers pass, so they are written explicitly.
-- 窗口标题 is the module's right prefix (患者管理_添加), as the rights window lists it.
INSERT INTO _Module (编号, 窗口标题, 模块标题, 数据库表名, 操作组件, 快捷检索)
SELECT m.编号, m.窗口标题, m.模块标题, m.数据库表名, m.操作组件, m.快捷检索 FROM (
    SELECT 1 AS 编号, '患者管理' AS 窗口标题, '患者管理' AS 模块标题, 'YD_Hz' AS 数据库表名,
           '添加,删除,修改,导入,导出,打印,附件' AS 操作组件, '' AS 快捷检索
    UNION ALL SELECT 2, '药品字典', '药品字典', 'YD_Yp', '添加,删除,修改,导入,导出,打印',
           '类别|select 编号,名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''类别'' and 父节点=0) order by 排序,编号'
    UNION ALL SELECT 3, '账号管理', '登陆账号管理', '_Admin', '添加,删除,修改,导出,打印,权限', ''
    UNION ALL SELECT 7, '经验方', '经验方', 'YD_Jyf', '添加,删除,修改,导入,导出,打印,方药', ''
    UNION ALL SELECT 8, '服务项目', '服务项目', 'YD_Fwsf', '添加,删除,修改,导入,导出,打印', ''
    UNION ALL SELECT 17, '中医经典名方', '中医经典名方', 'YD_Cf', '添加,删除,修改,导入,导出,打印,方药', ''
    UNION ALL SELECT 18, '中华药典参考', '中华药典参考', 'YD_Yd', '添加,删除,修改,导入,导出,打印', ''
) m WHERE NOT EXISTS (SELECT 1 FROM _Module x WHERE x.编号 = m.编号);

-- Module 1 患者管理 (YD_Hz): widths from 表列宽, since the openers pass none.
INSERT INTO _Component (对应模块ID, 对应数据库字段, 字段数据类型, 组件标签标题, 备注说明, 标签宽度, 组件宽度,
                        下拉框参数, 组件类型, 传入数据, 必填, 组件显示, 报表显示, 排序, 表列宽)
SELECT c.* FROM (
    SELECT 1 AS 模块, '卡号' AS 字段, '文本型' AS 类型, '卡号' AS 标签, '' AS 说明, 60 AS 标签宽, 200 AS 宽,
           '' AS 下拉, '编辑框' AS 组件, '' AS 传入, false AS 必填, true AS 显示, true AS 报表, 1 AS 排序, 80 AS 列宽
    UNION ALL SELECT 1, '姓名', '文本型', '姓名', '', 60, 200, '', '编辑框', '', true, true, true, 2, 80
    UNION ALL SELECT 1, '姓名简拼', '文本型', '姓名简拼', '姓名的拼音首字母：在姓名框按回车自动填写。', 60, 200, '', '编辑框', '', false, true, true, 3, 80
    UNION ALL SELECT 1, '性别', '文本型', '性别', '', 60, 200, ',男,女', '组合框', '', false, true, true, 4, 50
    UNION ALL SELECT 1, '年龄', '文本型', '年龄', '', 60, 200, '', '编辑框', '', false, true, true, 5, 50
    UNION ALL SELECT 1, '出生日期', '文本型', '出生日期', '例如 1980-05-12', 60, 200, '', '编辑框', '', false, true, true, 6, 100
    UNION ALL SELECT 1, '医疗证号', '文本型', '医疗证号', '', 60, 200, '', '编辑框', '', false, true, true, 7, 120
    UNION ALL SELECT 1, '身份证号', '文本型', '身份证号', '', 60, 200, '', '编辑框', '', false, true, true, 8, 170
    UNION ALL SELECT 1, '住址', '文本型', '住址', '', 60, 200, '', '编辑框', '', false, true, true, 9, 220
    UNION ALL SELECT 1, '联系方式', '文本型', '联系方式', '', 60, 200, '', '编辑框', '', false, true, true, 10, 110
    UNION ALL SELECT 1, '婚姻状况', '文本型', '婚姻状况', '', 60, 200, ',未婚,已婚,离异,丧偶', '组合框', '', false, true, true, 11, 70
    UNION ALL SELECT 1, '民族', '文本型', '民族', '', 60, 200,
           ',汉,蒙古,回,藏,维吾尔,苗,彝,壮,布依,朝鲜,满,侗,瑶,白,土家,哈尼,哈萨克,傣,黎,傈僳,佤,畲,高山,拉祜,水,东乡,纳西,景颇,柯尔克孜,土,达斡尔,仫佬,羌,布朗,撒拉,毛南,仡佬,锡伯,阿昌,普米,塔吉克,怒,乌孜别克,俄罗斯,鄂温克,德昂,保安,裕固,京,塔塔尔,独龙,鄂伦春,赫哲,门巴,珞巴,基诺',
           '组合框', '', false, true, true, 12, 60
    UNION ALL SELECT 1, '文化', '文本型', '文化程度', '', 60, 200, ',文盲,小学,初中,高中,中专,大专,本科,研究生', '组合框', '', false, true, true, 13, 60
    UNION ALL SELECT 1, '职业', '文本型', '职业', '', 60, 200, '', '编辑框', '', false, true, true, 14, 80
    UNION ALL SELECT 1, '既往史', '文本型', '既往史', '既往病史、过敏史等。', 60, 200, '', '编辑框', '', false, true, true, 15, 200

-- Module 2 药品字典 / 药品管理 (YD_Yp). 类别 holds 中药 for the herbs the prescribing window
-- treats as a TCM prescription.
    UNION ALL SELECT 2, '药品名称', '文本型', '药品名称', '', 60, 200, '', '编辑框', '', true, true, true, 1, 150
    UNION ALL SELECT 2, '简拼', '文本型', '简拼', '药品名称的拼音首字母：在药品名称框按回车自动填写。', 60, 200, '', '编辑框', '', false, true, true, 2, 80
    UNION ALL SELECT 2, '规格', '文本型', '规格', '', 60, 200, '', '编辑框', '', false, true, true, 3, 110
    UNION ALL SELECT 2, '单位', '文本型', '单位', '', 60, 200,
           'SQL[select 名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''单位'' and 父节点=0) order by 排序,编号]',
           '组合框', '', false, true, true, 4, 50
    UNION ALL SELECT 2, '产地', '文本型', '产地', '', 60, 200, '', '编辑框', '', false, true, true, 5, 150
    UNION ALL SELECT 2, '条码', '文本型', '条码', '', 60, 200, '', '编辑框', '', false, true, true, 6, 110
    UNION ALL SELECT 2, '售价', '双精度', '售价', '', 60, 200, '', '编辑框', '', false, true, true, 7, 70
    UNION ALL SELECT 2, '进价', '双精度', '进价', '', 60, 200, '', '编辑框', '', false, true, true, 8, 70
    UNION ALL SELECT 2, '拆包量', '长整型', '拆包量', '一个包装含多少拆包单位；不拆零出售填 0。', 60, 200, '', '编辑框', '', false, true, true, 9, 60
    UNION ALL SELECT 2, '拆包单位', '文本型', '拆包单位', '', 60, 200,
           'SQL[select 名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''单位'' and 父节点=0) order by 排序,编号]',
           '组合框', '', false, true, true, 10, 70
    UNION ALL SELECT 2, '拆包单价', '双精度', '拆包单价', '', 60, 200, '', '编辑框', '', false, true, true, 11, 70
    UNION ALL SELECT 2, '补偿', '文本型', '补偿', '“是”表示可报销。', 60, 200, '否,是', '组合框', '', false, true, true, 12, 50
    UNION ALL SELECT 2, '用法用量', '文本型', '用法用量', '', 60, 200, '', '编辑框', '', false, true, true, 13, 150
    UNION ALL SELECT 2, '费别', '文本型', '费别', '', 60, 200,
           'SQL[select 名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''费别'' and 父节点=0) order by 排序,编号]',
           '组合框', '', false, true, true, 14, 60
    UNION ALL SELECT 2, '类别', '文本型', '类别', '', 60, 200,
           'SQL[select 名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''类别'' and 父节点=0) order by 排序,编号]',
           '组合框', '', false, true, true, 15, 60

-- Module 3 登陆账号管理 (_Admin): the opener gives the widths. 密码 is stored hashed and never
-- listed; 权限 is kept by the rights window.
    UNION ALL SELECT 3, '名称', '文本型', '登陆账号', '', 60, 200, '', '编辑框', '', true, true, true, 1, 0
    UNION ALL SELECT 3, '密码', '密码型', '登陆密码', '修改账号时留空，原密码不变。', 60, 200, '', '编辑框', '', false, true, true, 2, 0
    UNION ALL SELECT 3, '姓名', '文本型', '姓名', '', 60, 200, '', '编辑框', '', false, true, true, 3, 0
    UNION ALL SELECT 3, '科室', '文本型', '科室', '', 60, 200,
           'SQL[select 名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称=''科室'' and 父节点=0) order by 排序,编号]',
           '组合框', '', false, true, true, 4, 0
    UNION ALL SELECT 3, '全部权限', '文本型', '全部权限', '“是”拥有全部操作权限；否则用“权限”按钮逐项授予。', 60, 200, '否,是', '组合框', '', false, true, true, 5, 0

-- Module 7 经验方 (YD_Jyf).
    UNION ALL SELECT 7, '诊断名称', '文本型', '诊断名称', '', 60, 200, '', '编辑框', '', true, true, true, 1, 0
    UNION ALL SELECT 7, '简拼', '文本型', '简拼', '诊断名称的拼音首字母：在诊断名称框按回车自动填写。', 60, 200, '', '编辑框', '', false, true, true, 2, 0
    UNION ALL SELECT 7, '症状', '文本型', '症状', '', 60, 200, '', '编辑框', '', false, true, true, 3, 0
    UNION ALL SELECT 7, '类别', '文本型', '类别', '', 60, 200, '中药处方,西药处方', '组合框', '', false, true, true, 4, 0
    UNION ALL SELECT 7, '自定价格', '双精度', '自定价格', '', 60, 200, '', '编辑框', '', false, true, true, 5, 0
    UNION ALL SELECT 7, '创建人', '文本型', '创建人', '', 60, 200, '', '编辑框', '', false, true, true, 6, 0

-- Module 8 服务项目 (YD_Fwsf).
    UNION ALL SELECT 8, '名称', '文本型', '项目名称', '', 60, 200, '', '编辑框', '', true, true, true, 1, 0
    UNION ALL SELECT 8, '单价', '双精度', '单价', '', 60, 200, '', '编辑框', '', false, true, true, 2, 0
    UNION ALL SELECT 8, '补偿比例', '双精度', '补偿比例', '可报销的百分比：50 表示报销 50%。', 60, 200, '', '编辑框', '', false, true, true, 3, 0

-- Module 17 中医经典名方 (YD_Cf).
    UNION ALL SELECT 17, '方名', '文本型', '方名', '', 60, 200, '', '编辑框', '', true, true, true, 1, 0
    UNION ALL SELECT 17, '方名简拼', '文本型', '方名简拼', '方名的拼音首字母：在方名框按回车自动填写。', 60, 200, '', '编辑框', '', false, true, true, 2, 0
    UNION ALL SELECT 17, '分类', '文本型', '分类', '如 解表剂、补益剂。', 60, 200, '', '编辑框', '', false, true, true, 3, 0
    UNION ALL SELECT 17, '出处', '文本型', '出处', '', 60, 200, '', '编辑框', '', false, true, true, 4, 0
    UNION ALL SELECT 17, '组成', '文本型', '组成', '', 60, 200, '', '编辑框', '', false, true, true, 5, 0
    UNION ALL SELECT 17, '功效', '文本型', '功效', '', 60, 200, '', '编辑框', '', false, true, true, 6, 0
    UNION ALL SELECT 17, '剂型', '文本型', '剂型', '', 60, 200, ',汤剂,丸剂,散剂,膏剂,丹剂,颗粒剂,其他', '组合框', '', false, true, true, 7, 0
    UNION ALL SELECT 17, '用法', '文本型', '用法', '', 60, 200, '', '编辑框', '', false, true, true, 8, 0
    UNION ALL SELECT 17, '主治', '文本型', '主治', '', 60, 200, '', '编辑框', '', false, true, true, 9, 0
    UNION ALL SELECT 17, '备注', '文本型', '备注', '', 60, 200, '', '编辑框', '', false, true, true, 10, 0

-- Module 18 中华药典参考 (YD_Yd).
    UNION ALL SELECT 18, '药名', '文本型', '药名', '', 60, 200, '', '编辑框', '', true, true, true, 1, 0
    UNION ALL SELECT 18, '拼音', '文本型', '拼音', '', 60, 200, '', '编辑框', '', false, true, true, 2, 0
    UNION ALL SELECT 18, '类别', '文本型', '类别', '', 60, 200, '', '编辑框', '', false, true, true, 3, 0
    UNION ALL SELECT 18, '性味', '文本型', '性味', '', 60, 200, '', '编辑框', '', false, true, true, 4, 0
    UNION ALL SELECT 18, '归经', '文本型', '归经', '', 60, 200, '', '编辑框', '', false, true, true, 5, 0
    UNION ALL SELECT 18, '来源', '文本型', '来源', '', 60, 200, '', '编辑框', '', false, true, true, 6, 0
    UNION ALL SELECT 18, '毒性', '文本型', '毒性', '', 60, 200, ',无毒,小毒,有毒,大毒', '组合框', '', false, true, true, 7, 0
    UNION ALL SELECT 18, '功能主治', '文本型', '功能主治', '', 60, 200, '', '编辑框', '', false, true, true, 8, 0
    UNION ALL SELECT 18, '用法用量', '文本型', '用法用量', '', 60, 200, '', '编辑框', '', false, true, true, 9, 0
    UNION ALL SELECT 18, '炮制', '文本型', '炮制', '', 60, 200, '', '编辑框', '', false, true, true, 10, 0
    UNION ALL SELECT 18, '规格', '文本型', '规格', '', 60, 200, '', '编辑框', '', false, true, true, 11, 0
    UNION ALL SELECT 18, '贮藏', '文本型', '贮藏', '', 60, 200, '', '编辑框', '', false, true, true, 12, 0
    UNION ALL SELECT 18, '产地', '文本型', '产地', '', 60, 200, '', '编辑框', '', false, true, true, 13, 0
    UNION ALL SELECT 18, '注意事项', '文本型', '注意事项', '', 60, 200, '', '编辑框', '', false, true, true, 14, 0
) c WHERE NOT EXISTS (SELECT 1 FROM _Component x WHERE x.对应模块ID = c.模块);
