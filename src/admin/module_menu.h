#pragma once
// The main-menu items that open module windows, registered with the main window's menus.

// Registers 账号权限, 药品字典, 患者信息, 服务项目, 经验方, 中医经典名方 and 中华药典, and the
// 数据导入 window their 导入 button opens.
void RegisterModuleMenuItems();
