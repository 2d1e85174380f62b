#pragma once
// ID-card recognition by the OCR web service named in Config.ini: the multipart request with
// the card's picture, the six texts of its JSON reply, and the last result of the run.

#include "admin/id_card_fields.h"
#include "core/id_card_service.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The result of the last recognition of this run (kept between openings of the window).
IdCardFields &lastIdCardRecognition();

// The request body: one form part "image_file" named "idcard.png" holding the picture's bytes.
QByteArray IdCardRequestBody(const QByteArray &picture);
// The six texts of a reply: for each key the first string value under that name anywhere in the
// document, in document order; a missing key gives "". Empty when the reply is not JSON.
std::optional<IdCardFields> ParseIdCardReply(const QByteArray &reply);

enum class RecognitionOutcome {
    Recognised,      // the reply was read (its name may still be empty)
    ProbeFailed,     // the probe address could not be reached
    NoReply,         // the request failed or timed out
    UnreadableReply, // the reply is not JSON
};
// Sends the picture and reads the reply into lastIdCardRecognition(), which is emptied first, so a
// failure never leaves an earlier card's texts behind. The address with the key and secret is
// never logged.
RecognitionOutcome RecognizeIdCard(const IdCardServiceSettings &settings, const QByteArray &picture);

// Whether the machine is on a network at all (before the probe); tests replace it. Returns the
// previous check; an empty one restores the real one.
using InternetCheck = std::function<bool()>;
InternetCheck SetInternetCheck(InternetCheck check);
bool IsInternetConnected();
