#pragma once
// The main-menu items of the clinical windows, registered with the main window's menus.

// Registers 诊断开方.
void RegisterClinicalMenuItems();
