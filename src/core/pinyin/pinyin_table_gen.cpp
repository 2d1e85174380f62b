// Build-time generator of the pinyin initials table: reads Unihan_Readings (plain or .bz2),
// takes the first kMandarin reading of every GB2312 hanzi (GBK lead byte 0xB0-0xF7, trail
// byte 0xA1-0xFE) and writes a sorted C++ array of {code point, initial letter}.
//   pinyin_table_gen <Unihan_Readings.txt[.bz2]> <output.inc>

#include <bzlib.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>

namespace {

bool ReadAll(const std::string &path, std::string &out) {
    const bool compressed = path.size() > 4 && path.compare(path.size() - 4, 4, ".bz2") == 0;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    if (!compressed) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return true;
    }
    int err = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&err, f, 0, 0, nullptr, 0);
    if (err != BZ_OK) {
        std::fclose(f);
        return false;
    }
    char buf[65536];
    while (err == BZ_OK) {
        const int n = BZ2_bzRead(&err, bz, buf, sizeof buf);
        if (n > 0) out.append(buf, size_t(n));
    }
    BZ2_bzReadClose(&err, bz);
    std::fclose(f);
    return !out.empty();
}

// Decodes one UTF-8 sequence at s[i]; advances i.
char32_t DecodeUtf8(const std::string &s, size_t &i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
    i += size_t(len);
    return cp;
}

// The base letter of a reading's first character (tone marks dropped); 0 when unknown.
char BaseLetter(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? char(cp) : (cp >= 'A' && cp <= 'Z') ? char(cp + 32) : 0;
    static const std::map<char32_t, char> marked = {
        {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ā', 'a'}, {U'ǎ', 'a'},
        {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'}, {U'ē', 'e'}, {U'ě', 'e'}, {U'ế', 'e'}, {U'ề', 'e'},
        {U'ì', 'i'}, {U'í', 'i'}, {U'ī', 'i'}, {U'ǐ', 'i'},
        {U'ò', 'o'}, {U'ó', 'o'}, {U'ō', 'o'}, {U'ǒ', 'o'},
        {U'ù', 'u'}, {U'ú', 'u'}, {U'ū', 'u'}, {U'ǔ', 'u'}, {U'ü', 'u'}, {U'ǖ', 'u'}, {U'ǘ', 'u'},
        {U'ǚ', 'u'}, {U'ǜ', 'u'},
        {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'},
    };
    const auto it = marked.find(cp);
    return it == marked.end() ? 0 : it->second;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Unihan_Readings.txt[.bz2]> <output.inc>\n", argv[0]);
        return 2;
    }
    std::string data;
    if (!ReadAll(argv[1], data)) {
        std::fprintf(stderr, "pinyin_table_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<char32_t, std::string> mandarin;
    size_t pos = 0;
    const std::string tag = "\tkMandarin\t";
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        const std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("U+", 0) != 0) continue;
        const size_t t = line.find(tag);
        if (t == std::string::npos) continue;
        const char32_t cp = char32_t(std::strtoul(line.c_str() + 2, nullptr, 16));
        std::string reading = line.substr(t + tag.size());
        const size_t space = reading.find(' ');
        if (space != std::string::npos) reading.resize(space);
        mandarin[cp] = reading;
    }

    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == iconv_t(-1)) {
        std::perror("pinyin_table_gen: iconv_open");
        return 1;
    }
    std::map<char32_t, char> table;
    int unread = 0;
    for (int b1 = 0xB0; b1 <= 0xF7; ++b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            char in[2] = {char(b1), char(b2)};
            unsigned char out[8];
            char *ip = in, *op = reinterpret_cast<char *>(out);
            size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || ol != sizeof out - 4) continue;
            const char32_t cp = char32_t(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
            const auto it = mandarin.find(cp);
            if (it == mandarin.end() || it->second.empty()) {
                ++unread;
                continue;
            }
            size_t i = 0;
            const char letter = BaseLetter(DecodeUtf8(it->second, i));
            if (!letter) {
                std::fprintf(stderr, "pinyin_table_gen: U+%04X has an unknown first letter in \"%s\"\n",
                             unsigned(cp), it->second.c_str());
                return 1;
            }
            table[cp] = letter;
        }
    }
    iconv_close(cd);
    // Every GB2312 hanzi has a reading in Unihan; a much smaller table means a broken input.
    if (table.size() < 6700) {
        std::fprintf(stderr, "pinyin_table_gen: only %zu hanzi (%d without reading)\n", table.size(), unread);
        return 1;
    }

    FILE *f = std::fopen(argv[2], "wb");
    if (!f) {
        std::fprintf(stderr, "pinyin_table_gen: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::fprintf(f, "// Generated from Unihan_Readings (kMandarin) by pinyin_table_gen; do not edit.\n");
    std::fprintf(f, "// %zu GB2312 hanzi, sorted by code point.\n", table.size());
    for (const auto &[cp, letter] : table) std::fprintf(f, "{0x%04X, '%c'},\n", unsigned(cp), letter);
    return std::fclose(f) == 0 ? 0 : 1;
}
