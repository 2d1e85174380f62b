#pragma once
// The 维护 items of data administration, registered with the main window's menus: 初始数据,
// 数据备份, 数据恢复, 压缩数据 and 数据迁升; and the 数据管理 and 文件导入 windows that
// ComponentForm opens.
void RegisterDataAdminMenuItems();
