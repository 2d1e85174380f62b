// Config.ini: any bytes are read, and a value written is read back as written while the other
// keys keep theirs.

#include "fuzz_support.h"

#include "platform/ini.h"

namespace {

// Names that the program uses and names that differ from them only in case or blanks, so that
// the input often reaches the keys and sections that are there.
QString Name(fuzz::Input &in) {
    static const char *const names[] = {"System",  "system", "系统设置",     "Data", "Dtype",
                                        "Db_pass", " Data ", "零售付款人ID", "a",    "A"};
    const uint8_t pick = in.byte();
    if (pick < 200) return QString::fromUtf8(names[pick % std::size(names)]);
    return in.text(12);
}

bool SameName(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    const QString section = Name(in), key = Name(in), otherSection = Name(in), otherKey = Name(in);
    const QString value = in.text(40);
    const QString path = fuzz::WriteScratch("Config.ini", in.rest());

    const QString otherBefore = ReadIniValue(path, otherSection, otherKey);
    ReadIniValue(path, section, key);
    if (!WriteIniValue(path, section, key, value)) return 0;

    QString written = value;
    written.replace(u'\r', u' ').replace(u'\n', u' ');
    FUZZ_CHECK(ReadIniValue(path, section, key) == written.trimmed());
    // Names that match without regard to ASCII case only: a key of the same section, or the
    // same key of another section, may be the one written.
    const bool same = SameName(section, otherSection) && SameName(key, otherKey);
    if (!same) FUZZ_CHECK(ReadIniValue(path, otherSection, otherKey) == otherBefore);
    return 0;
}
