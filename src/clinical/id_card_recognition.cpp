/*
 * Sends a card picture to a web service as a multipart POST and picks six texts out of the JSON
 * reply. RecognizeIdCard empties the shared last result, probes the network, sends the request and
 * hands the reply to ParseIdCardReply, whose FieldCollector fills a local copy during the parse.
 * The shared result is written only after the whole reply has parsed, so a reader finds either one
 * complete parse or empty texts.
 */
#include "clinical/id_card_recognition.h"

#include "modules/http_request.h"
#include "platform/http/http.h"

#include <QUrl>
#include <array>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

constexpr char Boundary[] = "----WebKitFormBoundaryFpW20EzVfigTBGY3";

InternetCheck &Check() {
    static InternetCheck check;
    return check;
}

// Collects the first string value of each wanted key while the parser walks the document, so
// no tree is built and no depth of nesting is walked by recursion.
class FieldCollector : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit FieldCollector(IdCardFields &fields) : fields_(fields) {}
    bool key(string_t &name) override {
        // A key that is not wanted, or whose text was already found, leaves no target, so the
        // string after it is ignored. In {"name":"A","x":{"name":"B"}} the second "name" leaves
        // target_ at -1 and "A" stays.
        target_ = -1;
        for (std::size_t i = 0; i < fields().size(); ++i)
            if (name == fields()[i].first && !found_[i]) target_ = int(i);
        return true;
    }
    bool string(string_t &value) override {
        if (target_ >= 0) {
            fields_.*fields()[std::size_t(target_)].second = QString::fromStdString(value);
            found_[std::size_t(target_)] = true;
        }
        target_ = -1;
        return true;
    }
    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t &) override { return other(); }
    bool binary(binary_t &) override { return other(); }
    bool start_object(std::size_t) override { return other(); }
    bool end_object() override { return other(); }
    bool start_array(std::size_t) override { return other(); }
    bool end_array() override { return other(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override {
        // Returning false makes sax_parse return false, which ParseIdCardReply turns into nullopt;
        // no exception is thrown.
        return false;
    }

  private:
    using Field = QString IdCardFields::*;
    static const std::vector<std::pair<std::string, Field>> &fields() {
        static const std::vector<std::pair<std::string, Field>> list = {
            {"gender", &IdCardFields::gender},
            {"name", &IdCardFields::name},
            {"id_card_number", &IdCardFields::idNumber},
            {"birthday", &IdCardFields::birthday},
            {"race", &IdCardFields::ethnic},
            {"address", &IdCardFields::address}};
        return list;
    }
    // A value that is not a string uses up the key: in {"name":["A"]} the array start clears
    // target_, so "A" is not taken as the name.
    bool other() {
        target_ = -1;
        return true;
    }
    IdCardFields &fields_;
    int target_ = -1; // the field whose value comes next
    // One flag for each entry of fields(); the size must grow with that list.
    std::array<bool, 6> found_{};
};

} // namespace

IdCardFields &lastIdCardRecognition() {
    static IdCardFields fields;
    return fields;
}

QByteArray IdCardRequestBody(const QByteArray &picture) {
    // The boundary must equal the one announced in RecognizeIdCard's Content-Type header. Two more
    // dashes after the last one end the body.
    return QByteArray("--") + Boundary +
           "\r\nContent-Disposition: form-data; name=\"image_file\"; filename=\"idcard.png\"\r\n"
           "Content-Type: image/png\r\n\r\n" +
           picture + "\r\n--" + Boundary + "--";
}

std::optional<IdCardFields> ParseIdCardReply(const QByteArray &reply) {
    IdCardFields fields;
    FieldCollector collector(fields);
    const auto *begin = reinterpret_cast<const unsigned char *>(reply.constData());
    if (!nlohmann::json::sax_parse(begin, begin + reply.size(), &collector)) return std::nullopt;
    return fields;
}

RecognitionOutcome RecognizeIdCard(const IdCardServiceSettings &settings, const QByteArray &picture) {
    IdCardFields &last = lastIdCardRecognition();
    last = IdCardFields{};
    const QString probe =
        settings.probeUrl.trimmed().isEmpty() ? settings.endpoint : settings.probeUrl.trimmed();
    if (!http::CanConnect(probe, std::chrono::seconds(5))) return RecognitionOutcome::ProbeFailed;

    // Percent-encoding keeps a character such as & in the key or secret from starting another
    // query parameter.
    const QString url = settings.endpoint.trimmed() + u"?api_key="_s +
                        QString::fromLatin1(QUrl::toPercentEncoding(settings.apiKey)) + u"&api_secret="_s +
                        QString::fromLatin1(QUrl::toPercentEncoding(settings.apiSecret));
    QString headers =
        u"Content-Type:multipart/form-data; boundary="_s + QLatin1String(Boundary) + u"\r\n\r\n"_s;
    const QByteArray reply = HttpRequest(
        {.url = url, .method = u"POST"_s, .headerText = &headers, .bodyBytes = IdCardRequestBody(picture)});
    if (reply.isEmpty()) return RecognitionOutcome::NoReply;
    const std::optional<IdCardFields> fields = ParseIdCardReply(reply);
    if (!fields) return RecognitionOutcome::UnreadableReply;
    last = *fields;
    return RecognitionOutcome::Recognised;
}

InternetCheck SetInternetCheck(InternetCheck check) {
    // The old check is moved out before the new one overwrites it, so the caller can put it back
    // later.
    InternetCheck previous = std::move(Check());
    Check() = std::move(check);
    return previous;
}

bool IsInternetConnected() {
    return Check() ? Check()() : http::HasNetworkInterface();
}
