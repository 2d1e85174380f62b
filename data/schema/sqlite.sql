-- The clinic's tables, as SQLite declares them. The PostgreSQL form is derived from this file
-- word by word (schema_catalogue.cpp): keep one column to a line, "name TYPE [DEFAULT x]".
-- Types: INTEGER, REAL, TEXT, DATETIME (ISO text 'YYYY-MM-DD HH:MM:SS'), BOOLEAN.
-- AUTOINCREMENT keeps a deleted row's 编号 from being handed out again, as AutoNumber does.

CREATE TABLE YD_Yp (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    药品名称 TEXT,
    规格 TEXT,
    单位 TEXT,
    产地 TEXT,
    条码 TEXT,
    简拼 TEXT,
    售价 REAL,
    进价 REAL,
    拆包量 INTEGER,
    拆包单位 TEXT,
    拆包单价 REAL,
    补偿 TEXT,
    用法用量 TEXT,
    费别 TEXT,
    类别 TEXT
);

-- 年龄 and 出生日期 are text: ID-card birthdays arrive as the service writes them.
CREATE TABLE YD_Hz (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    卡号 TEXT,
    姓名 TEXT,
    姓名简拼 TEXT,
    性别 TEXT,
    年龄 TEXT,
    出生日期 TEXT,
    医疗证号 TEXT,
    身份证号 TEXT,
    住址 TEXT,
    联系方式 TEXT,
    婚姻状况 TEXT,
    民族 TEXT,
    文化 TEXT,
    职业 TEXT,
    既往史 TEXT
);

CREATE TABLE YD_Zd (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    患者ID INTEGER DEFAULT 0,
    就诊时间 DATETIME,
    诊断名称 TEXT,
    症状 TEXT,
    处方类别 TEXT,
    药品金额 REAL DEFAULT 0,
    服务金额 REAL DEFAULT 0,
    收费合计 REAL DEFAULT 0,
    补偿金额 REAL DEFAULT 0,
    医师 TEXT,
    科室 TEXT,
    医嘱 TEXT,
    收费 TEXT,
    收费标记 TEXT,
    取药标记 TEXT,
    司药 TEXT
);

CREATE TABLE YD_Zdypmx (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    药品ID INTEGER DEFAULT 0,
    库存ID INTEGER DEFAULT 0,
    单价 REAL DEFAULT 0,
    进价 REAL DEFAULT 0,
    数量 REAL DEFAULT 0,
    剂量 REAL DEFAULT 0,
    次数 INTEGER,
    补偿比例 REAL DEFAULT 0,
    用法用量 TEXT,
    拆包 TEXT,
    单位 TEXT,
    日期 DATETIME,
    类别 TEXT,
    医师 TEXT,
    处方显示 TEXT,
    增减 INTEGER DEFAULT 0
);

CREATE TABLE YD_Zdfwmx (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    名称 TEXT,
    单价 REAL DEFAULT 0,
    次数 REAL DEFAULT 0,
    补偿比例 REAL DEFAULT 0,
    日期 DATETIME,
    医师 TEXT,
    增减 INTEGER DEFAULT 0
);

CREATE TABLE YD_Fwsf (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    名称 TEXT,
    单价 REAL DEFAULT 0,
    补偿比例 REAL DEFAULT 0
);

CREATE TABLE YD_Spkc (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    对应药品ID INTEGER DEFAULT 0,
    药品名称 TEXT,
    简拼 TEXT,
    条码 TEXT,
    进价 REAL DEFAULT 0,
    零售售价 REAL DEFAULT 0,
    处方售价 REAL DEFAULT 0,
    优惠售价 REAL DEFAULT 0,
    购进数量 REAL DEFAULT 0,
    库存数量 REAL DEFAULT 0,
    生产日期 DATETIME,
    购进日期 DATETIME,
    到期日期 DATETIME,
    质量状况 TEXT,
    批号 TEXT,
    仓库 TEXT,
    客户名称 TEXT,
    类别 TEXT,
    操作员 TEXT
);

CREATE TABLE YD_Jhrk (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    供应商 TEXT,
    购进日期 DATETIME,
    票据编号 TEXT,
    经手人 TEXT,
    应付金额 REAL DEFAULT 0,
    实付金额 REAL DEFAULT 0,
    付款方式 TEXT,
    备注 TEXT,
    类别 TEXT,
    仓库 TEXT
);

CREATE TABLE YD_Jyf (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    诊断名称 TEXT,
    症状 TEXT,
    类别 TEXT,
    创建人 TEXT,
    简拼 TEXT,
    自定价格 REAL DEFAULT 0
);

CREATE TABLE YD_JyfMx (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    药品ID INTEGER DEFAULT 0,
    数量 REAL DEFAULT 0,
    用法用量 TEXT,
    拆包 TEXT,
    次数 INTEGER,
    处方显示 TEXT
);

-- Classic formulas: 方名 and 功效, then the columns the 中医经典名方 module lists.
CREATE TABLE YD_Cf (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    方名 TEXT,
    功效 TEXT,
    方名简拼 TEXT,
    分类 TEXT,
    出处 TEXT,
    组成 TEXT,
    剂型 TEXT,
    用法 TEXT,
    主治 TEXT,
    备注 TEXT
);

CREATE TABLE YD_Cfmx (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    药名 TEXT,
    药品ID INTEGER DEFAULT 0,
    数量 REAL DEFAULT 0,
    单位 TEXT
);

-- The pharmacopoeia reference of the 中华药典参考 module.
CREATE TABLE YD_Yd (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    药名 TEXT,
    拼音 TEXT,
    类别 TEXT,
    性味 TEXT,
    归经 TEXT,
    来源 TEXT,
    毒性 TEXT,
    功能主治 TEXT,
    用法用量 TEXT,
    炮制 TEXT,
    规格 TEXT,
    贮藏 TEXT,
    产地 TEXT,
    注意事项 TEXT
);

CREATE TABLE _Funding (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应ID INTEGER DEFAULT 0,
    对应表名 TEXT,
    增减 INTEGER DEFAULT 0,
    收支 TEXT,
    科目 TEXT,
    应收 REAL DEFAULT 0,
    实收 REAL DEFAULT 0,
    付款人 TEXT,
    收款人 TEXT,
    付款方式 TEXT,
    时间 DATETIME,
    备注 TEXT,
    收支余额 REAL DEFAULT 0
);

-- A value added without 显示 or 排序 (EnsureParameterValue) is still listed, and sorts the same
-- on both databases (PostgreSQL puts NULLs last).
CREATE TABLE _Parameter (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    名称 TEXT,
    父节点 INTEGER DEFAULT 0,
    显示 TEXT DEFAULT '是',
    排序 INTEGER DEFAULT 0
);

CREATE TABLE _Admin (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    名称 TEXT,
    密码 TEXT,
    姓名 TEXT,
    科室 TEXT,
    权限 TEXT,
    全部权限 TEXT
);

CREATE TABLE _Recording (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    时间 DATETIME,
    操作员 TEXT,
    操作项目 TEXT
);

-- 对应表名 tells the owners apart: a patient and a visit may share an 对应ID.
CREATE TABLE _Attachment (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    附件名称 TEXT,
    文件类型 TEXT,
    备注 TEXT,
    对应ID INTEGER DEFAULT 0,
    对应表名 TEXT
);

CREATE TABLE _Module (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    窗口标题 TEXT,
    模块标题 TEXT,
    数据库表名 TEXT,
    操作组件 TEXT,
    快捷检索 TEXT
);

CREATE TABLE _Component (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    对应模块ID INTEGER DEFAULT 0,
    对应数据库字段 TEXT,
    字段数据类型 TEXT,
    组件标签标题 TEXT,
    备注说明 TEXT,
    标签宽度 INTEGER,
    组件宽度 INTEGER,
    下拉框参数 TEXT,
    组件类型 TEXT,
    传入数据 TEXT,
    必填 BOOLEAN,
    组件显示 BOOLEAN,
    报表显示 BOOLEAN,
    排序 INTEGER DEFAULT 0,
    表列宽 INTEGER DEFAULT 0
);

CREATE TABLE _Temp (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    val1 INTEGER,
    val2 REAL,
    val3 REAL,
    val4 REAL,
    txt1 TEXT
);

-- Pending lines are found by owner and kind; lines, batches and fund rows by their parent.
CREATE INDEX ix_zdypmx_pending ON YD_Zdypmx (对应ID, 类别, 医师);
CREATE INDEX ix_zdypmx_stock ON YD_Zdypmx (库存ID);
CREATE INDEX ix_zdypmx_drug ON YD_Zdypmx (药品ID);
CREATE INDEX ix_zdypmx_date ON YD_Zdypmx (日期);
CREATE INDEX ix_zdfwmx_pending ON YD_Zdfwmx (对应ID, 医师);
CREATE INDEX ix_zdfwmx_date ON YD_Zdfwmx (日期);
CREATE INDEX ix_zd_patient ON YD_Zd (患者ID);
CREATE INDEX ix_zd_time ON YD_Zd (就诊时间);
CREATE INDEX ix_zd_kind ON YD_Zd (处方类别);
CREATE INDEX ix_spkc_pending ON YD_Spkc (对应ID, 类别, 操作员);
CREATE INDEX ix_spkc_drug ON YD_Spkc (对应药品ID);
CREATE INDEX ix_spkc_expiry ON YD_Spkc (到期日期);
-- A scanned code finds its batches without reading every batch.
CREATE INDEX ix_spkc_barcode ON YD_Spkc (条码);
CREATE INDEX ix_jhrk_date ON YD_Jhrk (购进日期);
CREATE INDEX ix_jyfmx_parent ON YD_JyfMx (对应ID);
CREATE INDEX ix_cfmx_parent ON YD_Cfmx (对应ID);
CREATE INDEX ix_funding_parent ON _Funding (对应表名, 对应ID);
CREATE INDEX ix_funding_time ON _Funding (时间);
-- The running balance sums 实收*增减 over the rows up to one 编号: read from the index alone.
CREATE INDEX ix_funding_balance ON _Funding (编号, 增减, 实收);
CREATE INDEX ix_parameter_parent ON _Parameter (父节点, 排序);
CREATE INDEX ix_parameter_name ON _Parameter (名称);
CREATE INDEX ix_recording_time ON _Recording (时间);
CREATE INDEX ix_attachment_owner ON _Attachment (对应ID);
CREATE INDEX ix_temp_operator ON _Temp (txt1);
CREATE INDEX ix_component_module ON _Component (对应模块ID);
CREATE INDEX ix_yp_name ON YD_Yp (药品名称);
CREATE INDEX ix_yp_barcode ON YD_Yp (条码);
CREATE INDEX ix_hz_name ON YD_Hz (姓名);
-- A login name belongs to one account: the log names its operator by it.
CREATE UNIQUE INDEX ux_admin_name ON _Admin (名称);
