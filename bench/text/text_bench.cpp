// The pinyin initials of 100,000 drug names (TCM, Western and patent, with specs and ASCII):
//   PinyinInitials  the longest phrase at each position, our readings, then single characters
//   CharacterTable  bare baseline: half-width conversion and one array lookup per character,
//                   the least any initials routine does for the same names

#include "bench_support.h"
#include "core/text_routines.h"
#include "platform/text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QStringList &Names() {
    // Built on the first call and shared by both benchmarks, so they work on identical names.
    static const QStringList names = [] {
        const QStringList roots{u"人参"_s,       u"白术"_s,       u"党参"_s,         u"太子参"_s,
                                u"重楼"_s,       u"阿胶"_s,       u"川芎"_s,         u"当归"_s,
                                u"熟地黄"_s,     u"枳壳"_s,       u"牛蒡子"_s,       u"参苓白术散"_s,
                                u"复方丹参滴丸"_s, u"阿莫西林胶囊"_s, u"头孢氨苄胶囊"_s, u"布洛芬缓释胶囊"_s,
                                u"对乙酰氨基酚片"_s, u"盐酸左氧氟沙星片"_s, u"板蓝根颗粒"_s, u"藿香正气水"_s,
                                u"地塞米松磷酸钠注射液"_s, u"维生素C片"_s, u"六味地黄丸"_s, u"连花清瘟胶囊"_s};
        const QStringList specs{QString(), u" 0.25g×24粒"_s, u"（饮片）"_s, u" 10ml"_s};
        QStringList all;
        // The root changes with every name and the spec after each full round of 24 roots: i = 24
        // gives the first root with the second spec. The 96 combinations then repeat.
        for (int i = 0; i < bench::Scaled(100000); ++i)
            all << roots[i % roots.size()] + specs[(i / roots.size()) % specs.size()];
        return all;
    }();
    return names;
}

void BM_PinyinInitials(benchmark::State &state) {
    // Fetched before the loop, so building the list is not timed.
    const QStringList &names = Names();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &name : names) letters += PinyinInitials(name).size();
        // Keeps the compiler from dropping the work because its result is otherwise unused.
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_PinyinInitials)->Name("pinyin initials, 100,000 names|-|ours")->Unit(benchmark::kMillisecond);

void BM_CharacterTable(benchmark::State &state) {
    // Filled by PinyinInitials itself, one character at a time, so the lookup gives
    // single-character readings without regard to phrases. It is built once, outside the timed
    // loop.
    static const std::vector<char> table = [] {
        // One entry for each 16-bit value, so any QChar is a valid index, halves of surrogate
        // pairs included. Zero means no letter.
        std::vector<char> t(0x10000, 0);
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) {
            const QString letter = PinyinInitials(QString(QChar(c)));
            if (!letter.isEmpty()) t[c] = char(letter[0].unicode());
        }
        return t;
    }();
    const QStringList &names = Names();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &name : names) {
            const QString half = ToHalfWidth(name);
            QString out;
            out.reserve(half.size());
            for (const QChar c : half) {
                // ASCII is kept as it is; other characters give their letter, or nothing when the
                // entry is zero.
                if (c.unicode() < 0x80) out += c;
                else if (const char letter = table[c.unicode()]) out += QChar(letter);
            }
            letters += out.size();
        }
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
// The name must match the other benchmark's up to the last bar to form a pair; "-" stands in the
// database's place, as none is used.
BENCHMARK(BM_CharacterTable)->Name("pinyin initials, 100,000 names|-|bare")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
