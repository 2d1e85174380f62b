// The header block of an HTTP reply, as the HTTP layer splits it into headers.

#include "fuzz_support.h"

#include "platform/http/http.h"

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text = fuzz::Bytes(data, size);
    http::Reply reply;
    reply.headers = http::ParseHeaderBlock(text);
    for (const http::Header &header : reply.headers) {
        FUZZ_CHECK(!header.name.isEmpty() && !header.name.contains(':'));
        FUZZ_CHECK(!header.name.contains(' ') && !header.name.contains('\n'));
        FUZZ_CHECK(header.value.isEmpty() || (!Blank(header.value.front()) && !Blank(header.value.back())));
        // The first header of a name is found whatever the letter case it is asked with.
        const std::optional<QByteArray> found = reply.header(header.name.toUpper());
        FUZZ_CHECK(found.has_value());
    }
    // One line alone reads as the same header it gives inside a block.
    const qsizetype end = text.indexOf('\n');
    const QByteArray first = end < 0 ? text : text.left(end);
    const std::optional<http::Header> line = http::ParseHeaderLine(first);
    if (line && !first.startsWith("HTTP/")) {
        const std::vector<http::Header> block = http::ParseHeaderBlock(first);
        FUZZ_CHECK(block.size() == 1 && block[0] == *line);
    }
    return 0;
}
