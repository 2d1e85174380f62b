#pragma once
// The main-menu items of the clinical windows, registered with the main window's menus, and the
// clinical windows that other windows reach through toolWindowOpeners().

// Registers 诊断开方 and 诊断记录 (also for the prescribing window's 就诊记录), and the formula windows that the 经验方 and 中医经典名方 modules' "方药"
// button opens (药方明细, 中医名方).
void RegisterClinicalMenuItems();
