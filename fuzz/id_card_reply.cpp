// The JSON reply of the ID-card recognition service: any reply is read or refused, and the six
// texts of a well-formed one come back as the service sent them.

#include "fuzz_support.h"

#include "clinical/id_card_recognition.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const bool asReply = in.byte() < 128;
    if (asReply) {
        const QByteArray reply = in.rest();
        const std::optional<IdCardFields> fields = ParseIdCardReply(reply);
        FUZZ_CHECK(fields.has_value() == nlohmann::json::accept(reply.begin(), reply.end()));
        return 0;
    }
    // A reply built from the input's texts, nested as the service nests it.
    IdCardFields sent;
    sent.name = in.text(20);
    sent.gender = in.text(4);
    sent.ethnic = in.text(8);
    sent.birthday = in.text(12);
    sent.address = in.text(60);
    sent.idNumber = in.text(20);
    nlohmann::json card = {
        {"name", sent.name.toStdString()},       {"gender", sent.gender.toStdString()},
        {"race", sent.ethnic.toStdString()},     {"birthday", sent.birthday.toStdString()},
        {"address", sent.address.toStdString()}, {"id_card_number", sent.idNumber.toStdString()}};
    const nlohmann::json reply = {{"request_id", "1"}, {"cards", {card}}, {"time_used", 12}};
    const std::string text = reply.dump();
    const std::optional<IdCardFields> read = ParseIdCardReply(QByteArray::fromStdString(text));
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(read->name == sent.name && read->gender == sent.gender && read->ethnic == sent.ethnic &&
               read->birthday == sent.birthday && read->address == sent.address &&
               read->idNumber == sent.idNumber);
    return 0;
}
