#pragma once
// The main-menu items that open module windows, registered with the main window's menus.

// Registers 账号权限, 药品字典, 患者信息, 服务项目, 经验方, 中医经典名方, 中华药典, 下拉参数 and
// 自动化编辑, and the tool windows the module windows open: 数据导入 (their 导入 button),
// 模块自动化1 (a 窗口 row button), 组件自动化 and 下拉参数.
void RegisterModuleMenuItems();
