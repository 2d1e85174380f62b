// The XML of a worksheet and of the shared strings, as the streaming parser reads them.

#include "fuzz_support.h"

#include "platform/excel/sheet_xml_parser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzz::Bytes(data, size);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // A small token limit, so that the refusal of an oversized text is reached too.
    SheetXmlParser parser(device, 4096);
    int depth = 0;
    parser.onRowStart = [&](const QByteArray &) {
        FUZZ_CHECK(depth == 0);
        ++depth;
        return true;
    };
    parser.onCell = [&](const SheetXmlCell &) {
        FUZZ_CHECK(depth == 1); // cells come inside their rows only
        return true;
    };
    parser.onRowEnd = [&] {
        FUZZ_CHECK(depth == 1);
        --depth;
        return true;
    };
    parser.onSharedString = [](const QByteArray &) { return true; };
    if (!parser.parse()) FUZZ_CHECK(parser.failure() != SheetXmlParser::Failure::None);
    return 0;
}
