// What the HTTP request routine reads out of a reply: the received cookies, the redirect
// target and the body's "\uXXXX" escapes.

#include "fuzz_support.h"

#include "modules/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const QString body = in.text(200);
    const QByteArray block = in.rest();
    const std::vector<http::Header> headers = http::ParseHeaderBlock(block);

    const QString cookies = ReceivedCookieText(headers);
    FUZZ_CHECK(cookies.isEmpty() || cookies.endsWith(QStringLiteral("; ")));
    RedirectTargetText(headers, QString::fromUtf8(block));

    // Decoding never lengthens the text, and a text without an escape comes back as it is.
    const QString decoded = DecodeUnicodeEscapes(body);
    FUZZ_CHECK(decoded.size() <= body.size());
    if (!body.contains(QStringLiteral("\\u"))) FUZZ_CHECK(decoded == body);
    return 0;
}
