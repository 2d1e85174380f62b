// The cookies the HTTP client hands back: the caller's cookie text merged with the Set-Cookie
// headers of a reply. Whatever comes, the result is name=value pairs, each name once, each
// followed by "; ", none of them a deleted one.

#include "fuzz_support.h"

#include "modules/http_client.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const QString given = in.text(120);
    const std::vector<http::Header> reply = http::ParseHeaderBlock(in.rest());
    const QString merged = HttpClient::MergeCookies(given, reply);
    FUZZ_CHECK(merged.isEmpty() || merged.endsWith(QStringLiteral("; ")));
    QSet<QString> names;
    for (const QString &pair : merged.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        FUZZ_CHECK(!name.isEmpty() && !names.contains(name));
        FUZZ_CHECK(pair.section(u'=', 1) != QStringLiteral("deleted"));
        names.insert(name);
    }
    // Merging the result again with nothing new changes nothing.
    FUZZ_CHECK(HttpClient::MergeCookies(merged, {}) == merged);
    return 0;
}
