// Build-time generator of the pinyin initials tables.
//   pinyin_table_gen <Unihan_Readings.txt[.bz2]> <phrase dictionary> <our readings> <output.inc>
//
// Single characters: the first kMandarin reading of every GB2312 hanzi (GBK lead byte 0xB0-0xF7,
// trail byte 0xA1-0xFE), as a sorted array of {code point, initial letter}.
//
// Phrases: every phrase of two or more hanzi of the phrase dictionary (lines "bai-zhu 白术 ...",
// as Debian's elpa-pyim-basedict ships it), overridden and completed by our own readings (lines
// "苍术 cang zhu"). A phrase the dictionary lists under readings with different initials is left
// out, unless our readings settle it. Phrases are grouped by length and sorted, so the program
// finds the longest phrase at a position with a few binary searches; the initials are stored
// only for the phrases whose initials differ from what the single characters give.

#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// Decodes one UTF-8 sequence at s[i]; advances i. A broken sequence gives 0xFFFD.
char32_t DecodeUtf8(const std::string &s, size_t &i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
    i += size_t(len);
    return cp;
}

std::u32string DecodeAll(const std::string &s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) out += DecodeUtf8(s, i);
    return out;
}

void AppendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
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

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The initials of syllables written in plain letters ("bai", "zhu"); empty when one is not.
std::string SyllableInitials(const std::vector<std::string> &syllables) {
    std::string initials;
    for (const std::string &s : syllables) {
        if (s.empty()) return {};
        for (const char c : s)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return {};
        initials += char(s[0] | 0x20);
    }
    return initials;
}

std::vector<std::string> SplitOn(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Code points of GBK's double-byte characters: lead 0x81-0xFE, trail 0x40-0xFE without 0x7F.
// With gb2312Hanzi only the GB2312 hanzi rows (lead 0xB0-0xF7, trail 0xA1-0xFE).
bool GbkCharacters(bool gb2312Hanzi, std::set<char32_t> &out) {
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == iconv_t(-1)) return false;
    const int leadFrom = gb2312Hanzi ? 0xB0 : 0x81, leadTo = gb2312Hanzi ? 0xF7 : 0xFE;
    const int trailFrom = gb2312Hanzi ? 0xA1 : 0x40;
    for (int b1 = leadFrom; b1 <= leadTo; ++b1) {
        for (int b2 = trailFrom; b2 <= 0xFE; ++b2) {
            if (b2 == 0x7F) continue;
            char in[2] = {char(b1), char(b2)};
            unsigned char buffer[8];
            char *ip = in, *op = reinterpret_cast<char *>(buffer);
            size_t il = 2, ol = sizeof buffer;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || ol != sizeof buffer - 4) continue;
            out.insert(char32_t(buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (buffer[3] << 24)));
        }
    }
    iconv_close(cd);
    return true;
}

bool IsHan(char32_t cp) {
    return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF);
}

struct Phrase {
    std::string initials;
    std::set<std::string> dictionaryReadings;  // the initials the dictionary gives it
    bool ours = false;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <Unihan_Readings.txt[.bz2]> <phrase dictionary> <our readings> <output.inc>\n",
                     argv[0]);
        return 2;
    }
    std::string unihan, dictionary, ours;
    if (!ReadAll(argv[1], unihan)) {
        std::fprintf(stderr, "pinyin_table_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!ReadAll(argv[2], dictionary)) {
        std::fprintf(stderr, "pinyin_table_gen: cannot read %s\n", argv[2]);
        return 1;
    }
    if (!ReadAll(argv[3], ours)) {
        std::fprintf(stderr, "pinyin_table_gen: cannot read %s\n", argv[3]);
        return 1;
    }

    // Single characters.
    std::map<char32_t, std::string> mandarin;
    const std::string tag = "\tkMandarin\t";
    for (const std::string &line : Lines(unihan)) {
        if (line.rfind("U+", 0) != 0) continue;
        const size_t t = line.find(tag);
        if (t == std::string::npos) continue;
        const char32_t cp = char32_t(std::strtoul(line.c_str() + 2, nullptr, 16));
        std::string reading = line.substr(t + tag.size());
        const size_t space = reading.find(' ');
        if (space != std::string::npos) reading.resize(space);
        mandarin[cp] = reading;
    }
    std::set<char32_t> gb2312, gbk;
    if (!GbkCharacters(true, gb2312) || !GbkCharacters(false, gbk)) {
        std::perror("pinyin_table_gen: iconv_open");
        return 1;
    }
    std::map<char32_t, char> single;
    int unread = 0;
    for (const char32_t cp : gb2312) {
        const auto it = mandarin.find(cp);
        if (it == mandarin.end() || it->second.empty()) {
            ++unread;
            continue;
        }
        size_t i = 0;
        const char letter = BaseLetter(DecodeUtf8(it->second, i));
        if (!letter) {
            std::fprintf(stderr, "pinyin_table_gen: U+%04X has an unknown first letter in \"%s\"\n", unsigned(cp),
                         it->second.c_str());
            return 1;
        }
        single[cp] = letter;
    }
    // Every GB2312 hanzi has a reading in Unihan; a much smaller table means a broken input.
    if (single.size() < 6700) {
        std::fprintf(stderr, "pinyin_table_gen: only %zu hanzi (%d without reading)\n", single.size(), unread);
        return 1;
    }

    // Phrases: hanzi of GBK only (the program's texts were GBK), two or more of them.
    const auto usable = [&gbk](const std::u32string &phrase) {
        return phrase.size() >= 2 && std::all_of(phrase.begin(), phrase.end(),
                                                 [&gbk](char32_t c) { return IsHan(c) && gbk.count(c); });
    };
    std::map<std::u32string, Phrase> phrases;
    for (const std::string &line : Lines(dictionary)) {
        if (line.empty() || line[0] == ';') continue;
        const std::vector<std::string> words = Words(line);
        if (words.size() < 2) continue;
        const std::vector<std::string> syllables = SplitOn(words[0], '-');
        const std::string initials = SyllableInitials(syllables);
        if (initials.size() < 2) continue;
        for (size_t w = 1; w < words.size(); ++w) {
            const std::u32string phrase = DecodeAll(words[w]);
            if (phrase.size() != initials.size() || !usable(phrase)) continue;
            phrases[phrase].dictionaryReadings.insert(initials);
        }
    }
    const size_t fromDictionary = phrases.size();
    if (fromDictionary < 100000) {
        std::fprintf(stderr, "pinyin_table_gen: only %zu phrases in %s\n", fromDictionary, argv[2]);
        return 1;
    }
    int lineNumber = 0;
    for (std::string line : Lines(ours)) {
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::u32string phrase = DecodeAll(words[0]);
        const std::string initials = SyllableInitials({words.begin() + 1, words.end()});
        if (!usable(phrase) || initials.size() != phrase.size()) {
            std::fprintf(stderr, "%s:%d: a phrase of two or more GBK hanzi and one syllable for each\n", argv[3],
                         lineNumber);
            return 1;
        }
        Phrase &p = phrases[phrase];
        if (p.ours) {
            std::fprintf(stderr, "%s:%d: the phrase is listed twice\n", argv[3], lineNumber);
            return 1;
        }
        p.ours = true;
        p.initials = initials;
    }
    int ambiguous = 0;
    for (auto it = phrases.begin(); it != phrases.end();) {
        Phrase &p = it->second;
        if (!p.ours) {
            if (p.dictionaryReadings.size() != 1) {
                ++ambiguous;
                it = phrases.erase(it);
                continue;
            }
            p.initials = *p.dictionaryReadings.begin();
        }
        ++it;
    }

    // What the single characters give, a character without a letter counting as a mismatch.
    const auto byCharacters = [&single](const std::u32string &phrase) {
        std::string initials;
        for (const char32_t c : phrase) {
            const auto it = single.find(c);
            initials += it == single.end() ? '?' : it->second;
        }
        return initials;
    };
    std::map<size_t, std::vector<const std::pair<const std::u32string, Phrase> *>> byLength;
    for (const auto &entry : phrases) byLength[entry.first.size()].push_back(&entry);

    FILE *f = std::fopen(argv[4], "wb");
    if (!f) {
        std::fprintf(stderr, "pinyin_table_gen: cannot write %s: %s\n", argv[4], std::strerror(errno));
        return 1;
    }
    std::fprintf(f, "// Generated by pinyin_table_gen from Unihan_Readings (kMandarin), the phrase dictionary\n"
                    "// and our own readings; do not edit.\n");
    std::fprintf(f, "// %zu GB2312 hanzi; %zu phrases (%d with readings of different initials left out).\n\n",
                 single.size(), phrases.size(), ambiguous);
    std::fprintf(f, "constexpr PinyinEntry kPinyinCharacters[] = {\n");
    for (const auto &[cp, letter] : single) std::fprintf(f, "{0x%04X, '%c'},\n", unsigned(cp), letter);
    std::fprintf(f, "};\n\n");

    size_t differing = 0;
    for (const auto &[length, list] : byLength) {
        std::vector<size_t> indexes;
        std::string initials;
        std::fprintf(f, "constexpr char16_t kPhrases%zu[] =\n", length);
        std::string literal;
        for (size_t i = 0; i < list.size(); ++i) {
            for (const char32_t c : list[i]->first) AppendUtf8(literal, c);
            if ((i + 1) % 48 == 0 || i + 1 == list.size()) {
                std::fprintf(f, "    u\"%s\"\n", literal.c_str());
                literal.clear();
            }
            if (list[i]->second.initials != byCharacters(list[i]->first)) {
                indexes.push_back(i);
                initials += list[i]->second.initials;
            }
        }
        std::fprintf(f, "    ;\n");
        differing += indexes.size();
        std::fprintf(f, "constexpr std::uint32_t kDiffering%zu[] = {", length);
        for (size_t i = 0; i < indexes.size(); ++i)
            std::fprintf(f, "%s%s%zu", i ? "," : "", i % 16 ? "" : "\n    ", indexes[i]);
        if (indexes.empty()) std::fprintf(f, "0");  // no empty arrays in C++
        std::fprintf(f, "\n};\n");
        std::fprintf(f, "constexpr char kDifferingInitials%zu[] = \"%s\";\n\n", length, initials.c_str());
        std::fprintf(f, "// %zu phrases of %zu hanzi, %zu with their own initials\n", list.size(), length,
                     indexes.size());
    }
    std::fprintf(f, "constexpr PinyinPhraseBucket kPinyinPhrases[] = {\n");
    for (const auto &[length, list] : byLength) {
        size_t count = 0;
        for (const auto *entry : list)
            if (entry->second.initials != byCharacters(entry->first)) ++count;
        std::fprintf(f, "    {%zu, kPhrases%zu, %zu, kDiffering%zu, kDifferingInitials%zu, %zu},\n", length, length,
                     list.size(), length, length, count);
    }
    std::fprintf(f, "};\n");
    std::printf("pinyin_table_gen: %zu hanzi, %zu phrases, %zu with initials of their own\n", single.size(),
                phrases.size(), differing);
    return std::fclose(f) == 0 ? 0 : 1;
}
