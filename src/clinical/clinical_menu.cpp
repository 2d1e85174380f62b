#include "clinical/clinical_menu.h"

#include "clinical/prescribing_window.h"
#include "core/main_menu.h"

using namespace Qt::StringLiterals;

void RegisterClinicalMenuItems() {
    RegisterWindowOpener(u"诊断开方"_s, [] { OpenNewPrescription(); });
}
