// A JSON text read by the JSON classes, and a path into it: any text is read or refused with a
// reason, what is read writes back as JSON that reads as the same document, and a path reads
// the same whether its value is asked for as a type, a text or a member count.

#include "fuzz_support.h"

#include "modules/json_node.h"
#include "modules/json_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const QString path = in.text(24);
    const QString text = QString::fromUtf8(in.rest());
    JsonObject doc;
    JsonScriptError error;
    const bool read = doc.Parse(text, false, &error);
    FUZZ_CHECK(read || error.number != 0 || doc.ToText() == QStringLiteral("null"));
    FUZZ_CHECK(!read || error.number == 0);
    if (error.number != 0) FUZZ_CHECK(!error.description.isEmpty() && error.line >= 1 && error.column >= 1);

    const QString written = doc.ToText();
    JsonObject again;
    FUZZ_CHECK(again.Parse(written) == read);
    FUZZ_CHECK(again.ToText() == written);

    const int type = doc.GetType(path);
    FUZZ_CHECK(doc.HasMember(path) == (type != JsonObject::Missing));
    if (type == JsonObject::Missing) FUZZ_CHECK(doc.GetMemberCount(path) == 0);
    if (type == JsonObject::Text) FUZZ_CHECK(doc.GetJson(path).startsWith(u'"'));
    QStringList names;
    FUZZ_CHECK(doc.GetMemberNames(names, path) == doc.GetMemberCount(path));
    QStringList values;
    doc.GetNodeValues(values, path, true);

    // Writing at the path changes only what is there.
    if (doc.SetValue(path, QStringLiteral("x"))) FUZZ_CHECK(doc.GetText(path) == QStringLiteral("x"));

    JsonNode node;
    FUZZ_CHECK(node.Parse(text) == read);
    FUZZ_CHECK(node.ToText() == written);
    node.GetType(path);
    node.GetText(path, true);
    return 0;
}
