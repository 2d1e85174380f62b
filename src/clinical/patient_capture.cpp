/*
 * Fills three of the shared openers with functions that open the capture windows; it must run
 * before a window calls them. The idCard opener ignores its widget argument.
 */
#include "clinical/patient_capture.h"

#include "admin/tool_windows.h"
#include "clinical/attachment_window.h"
#include "clinical/id_card_window.h"
#include "clinical/video_capture_window.h"

void RegisterPatientCaptureWindows() {
    ToolWindowOpeners &openers = toolWindowOpeners();
    openers.attachment = [](const QString &kind, const QString &ownerId) {
        return OpenAttachmentWindow(kind, ownerId);
    };
    openers.videoCapture = [](QLineEdit *target) { return OpenVideoCapture(target); };
    openers.idCard = [](QWidget *, QLineEdit *target) { return OpenIdCardWindow(target); };
}
