#pragma once
// Plugs the patient-capture windows (附件管理, 视频捕捉, 身份证识别) into the tool-window openers
// that the module windows and the records windows call.

void RegisterPatientCaptureWindows();
