#include "unlha/codec/block_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "unlha/codec/huffman_builder.h"

namespace unlha {
namespace {

using namespace lh;

// Whether the eight lengths from `p` are all 0: a small block leaves long stretches of
// the C alphabet unused, passed over eight lengths at a time.
bool eightUnused(const std::uint8_t* p) {
    std::uint64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    return eight == 0;
}

// Up to the last used symbol.
int usedCount(const std::uint8_t* lengths, int alphabet) {
    int n = alphabet;
    while (n >= 8 && eightUnused(lengths + n - 8)) n -= 8;
    while (n > 0 && lengths[n - 1] == 0) --n;
    return n;
}

int symbolsUsed(const std::uint8_t* lengths, int alphabet) {
    return static_cast<int>(std::count_if(lengths, lengths + alphabet, [](std::uint8_t l) { return l != 0; }));
}

// Visits the T symbols (with their extra bits) that code the C lengths.
template <typename Emit>
void forEachTSymbol(const std::uint8_t* lengths, int n, Emit emit) {
    int i = 0;
    while (i < n) {
        if (lengths[i]) {
            emit(lengths[i] + 2, 0, 0);
            ++i;
            continue;
        }
        int run = 1;
        while (i + run + 8 <= n && eightUnused(lengths + i + run)) run += 8;
        while (i + run < n && lengths[i + run] == 0) ++run;
        i += run;
        if (run <= 2) {
            for (int k = 0; k < run; ++k) emit(0, 0, 0);
        } else if (run <= 18) {
            emit(1, 4, run - 3);
        } else if (run == 19) {
            emit(0, 0, 0);
            emit(1, 4, 15);
        } else {
            emit(2, 9, run - 20);  // n <= 510, so a run is at most 510
        }
    }
}

}  // namespace

// Runs of literals (slot 0), or of equal matches, would make each count wait for the
// one before it: the slots are counted in turn into four banks, added up at the end.
// The banks count by LzSymbol::slotKey, which costs no shift.
void BlockStats::add(const LzSymbol* from, const LzSymbol* to) {
    constexpr std::size_t kBanks = 4;
    std::array<std::array<std::uint32_t, LzSymbol::kSlotKeys>, kBanks> banks{};
    const LzSymbol* s = from;
    auto count = [&](const LzSymbol& symbol, std::array<std::uint32_t, LzSymbol::kSlotKeys>& bank) {
        ++c[symbol.c()];
        ++bank[symbol.slotKey()];
    };
    for (const LzSymbol* const whole = from + (to - from) / kBanks * kBanks; s != whole; s += kBanks) {
        count(s[0], banks[0]);
        count(s[1], banks[1]);
        count(s[2], banks[2]);
        count(s[3], banks[3]);
    }
    for (; s != to; ++s) count(*s, banks[0]);
    std::array<std::uint32_t, LzSymbol::kSlotKeys> keys{};
    for (const auto& bank : banks)
        for (std::size_t k = 0; k < keys.size(); ++k) keys[k] += bank[k];
    for (std::size_t j = 0; j < slots.size(); ++j) slots[j] += keys[2 * j] + keys[2 * j + 1];
}

BlockEncoder::BlockEncoder(const StreamParams& params, BitWriter& out) : params_(params), out_(out) {}

BlockCodes BlockEncoder::codesFor(const BlockStats& stats) const {
    BlockCodes codes;
    if (buildCodeLengths(stats.c, kMaxCodeLength, codes.c) == 1) {
        // bsdtar rejects the one-symbol form for C: pair the symbol with an unused one,
        // at least three lengths away: bsdtar also failed on such a block at a stream's
        // end when its lengths had no run of zeros between the two.
        const auto used = static_cast<std::size_t>(std::find_if(codes.c.begin(), codes.c.end(), [](std::uint8_t l) { return l != 0; }) - codes.c.begin());
        codes.c[used >= 4 ? 0 : used + 4] = 1;
    }
    buildCodeLengths(std::span(stats.p(), static_cast<std::size_t>(params_.np)), kMaxCodeLength,
                     std::span(codes.p.data(), static_cast<std::size_t>(params_.np)));
    std::array<std::uint32_t, kNT> tFreq{};
    forEachTSymbol(codes.c.data(), usedCount(codes.c.data(), kNC), [&](int t, int, int) { ++tFreq[t]; });
    if (buildCodeLengths(tFreq, kMaxCodeLength, codes.t) == 1) {
        // bsdtar rejects the one-symbol form for T too (C lengths 1, 1: symbols 0 and 1).
        codes.t[codes.t[0] ? 1 : 0] = 1;
    }
    return codes;
}

namespace {

template <typename Sink>
void writePtLengths(Sink& out, const std::uint8_t* lengths, int alphabet, int countBits, int special) {
    if (symbolsUsed(lengths, alphabet) <= 1) {
        const auto it = std::find_if(lengths, lengths + alphabet, [](std::uint8_t l) { return l != 0; });
        out.put(static_cast<unsigned>(countBits), 0);
        out.put(static_cast<unsigned>(countBits), it == lengths + alphabet ? 0u : static_cast<unsigned>(it - lengths));
        return;
    }
    const int n = usedCount(lengths, alphabet);
    out.put(static_cast<unsigned>(countBits), static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const unsigned len = lengths[i++];
        if (len <= 6)
            out.put(3, len);
        else
            out.put(len - 3, (1u << (len - 3)) - 2);  // 111, len - 7 ones, 0
        if (i == special) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            out.put(2, static_cast<unsigned>(zeros));
            i += zeros;
        }
    }
}

template <typename Sink>
void writeCLengths(Sink& out, const BlockCodes& codes, const std::array<std::uint16_t, kNT>& tCodes) {
    const int n = usedCount(codes.c.data(), kNC);
    out.put(kCBits, static_cast<unsigned>(n));
    forEachTSymbol(codes.c.data(), n, [&](int t, int extraBits, int extra) {
        out.put(codes.t[t], tCodes[t]);
        if (extraBits) out.put(static_cast<unsigned>(extraBits), static_cast<unsigned>(extra));
    });
}

// Counts bits instead of writing them.
struct BitCounter {
    std::uint64_t bits = 0;
    void put(unsigned count, std::uint64_t) { bits += count; }
};

BlockStats statsOf(const LzSymbol* symbols, std::size_t count) {
    BlockStats stats;
    stats.add(symbols, symbols + count);
    return stats;
}

// n log2 n, tabled for the small counts of small blocks. In doubles, not the splitter's
// floats: summed over hundreds of symbols, their rounding could lift a bound past the
// bits it bounds.
constexpr std::uint32_t kTabledCounts = 1024;
const std::array<double, kTabledCounts> kNLog2n = [] {
    std::array<double, kTabledCounts> t{};
    for (std::uint32_t n = 2; n < kTabledCounts; ++n) t[n] = n * std::log2(static_cast<double>(n));
    return t;
}();

double nLog2n(std::uint32_t n) { return n < kTabledCounts ? kNLog2n[n] : n * std::log2(static_cast<double>(n)); }

// What the least bits of a block take from its counts: the entropy of the C and P
// counts times their totals is n log2 n less the sum of the terms.
struct CountSums {
    std::uint64_t usedC = 0;
    std::uint64_t extra = 0;  // the distances' extra bits
    std::uint32_t cTotal = 0;
    std::uint32_t pTotal = 0;
    double cTerms = 0;
    double pTerms = 0;
};

unsigned extraOf(unsigned slot) { return slot > 2 ? slot - 2 : 0; }

CountSums sumsOf(const BlockStats& stats, int np) {
    CountSums sums;
    auto add = [&](std::uint32_t n) {
        sums.usedC += n != 0;
        sums.cTotal += n;
        sums.cTerms += nLog2n(n);
    };
    // Small blocks leave most of the match lengths unused: four at a time are passed over.
    const std::uint32_t* c = stats.c.data();
    std::size_t i = 0;
    for (; i + 4 <= kNC; i += 4) {
        if ((c[i] | c[i + 1] | c[i + 2] | c[i + 3]) == 0) continue;
        for (std::size_t k = i; k < i + 4; ++k) add(c[k]);
    }
    for (; i < kNC; ++i) add(c[i]);
    for (int j = 0; j < np; ++j) {
        const std::uint32_t n = stats.p()[j];
        sums.pTotal += n;
        sums.pTerms += nLog2n(n);
        sums.extra += std::uint64_t{n} * extraOf(static_cast<unsigned>(j) + 1);
    }
    return sums;
}

// The sums without one of the block's symbols.
CountSums without(CountSums sums, const BlockStats& stats, LzSymbol s) {
    const std::uint32_t n = stats.c[s.c()];
    sums.usedC -= n == 1;
    --sums.cTotal;
    sums.cTerms += nLog2n(n - 1) - nLog2n(n);
    if (s.slot() != 0) {
        const std::uint32_t m = stats.slots[s.slot()];
        --sums.pTotal;
        sums.pTerms += nLog2n(m - 1) - nLog2n(m);
        sums.extra -= extraOf(s.slot());
    }
    return sums;
}

// The sums of a block of the one symbol.
CountSums sumsOf(LzSymbol s) {
    CountSums sums;
    sums.usedC = 1;
    sums.cTotal = 1;
    sums.pTotal = s.slot() != 0;
    sums.extra = extraOf(s.slot());
    return sums;
}

// The bits of the tables at their smallest (a count of symbols, two T lengths or a
// one-symbol T code, a C count and a T code of at least one bit per used C symbol, two P
// lengths or a one-symbol P code), the extra bits as they are and the codes at the
// entropy of the counts (no prefix code spends fewer), less a bit for rounding.
std::uint64_t leastBits(const CountSums& sums, int pbits) {
    const auto pb = static_cast<std::uint64_t>(pbits);
    const std::uint64_t tables = 16 + 2 * kTBits + kCBits + std::max<std::uint64_t>(sums.usedC, 2) + std::min(2 * pb, pb + 6);
    const std::uint64_t bits = tables + sums.extra;
    const double coded = nLog2n(sums.cTotal) - sums.cTerms + nLog2n(sums.pTotal) - sums.pTerms - 1;
    return bits + (coded > 0 ? static_cast<std::uint64_t>(coded) : 0);
}

}  // namespace

// At most the fewest bits of any way writeLast() may write the block: as a whole, with
// lengths swapped (the same tables' bits, codes as complete), or split off its last symbol.
std::uint64_t BlockEncoder::leastLastBits(const LzSymbol* symbols, std::size_t count, const BlockStats& stats) const {
    const CountSums sums = sumsOf(stats, params_.np);
    const std::uint64_t whole = leastBits(sums, params_.pbits);
    if (count == 1) return whole;
    const LzSymbol last = symbols[count - 1];
    const std::uint64_t split = leastBits(without(sums, stats, last), params_.pbits) + leastBits(sumsOf(last), params_.pbits);
    return std::min(whole, split);
}

void BlockEncoder::emit(BitWriter& out, const LzSymbol* symbols, std::size_t count, const BlockCodes& codes) const {
    // The block's symbols all lie below the last used C symbol: the C tables are
    // filled up to it only.
    const auto cUsed = static_cast<std::size_t>(usedCount(codes.c.data(), kNC));
    std::array<std::uint16_t, kNC> cCodes;
    std::array<std::uint16_t, kMaxNP> pCodes{};
    std::array<std::uint16_t, kNT> tCodes{};
    buildCanonicalCodes(std::span(codes.c.data(), cUsed), std::span(cCodes.data(), cUsed));
    buildCanonicalCodes(std::span(codes.p.data(), static_cast<std::size_t>(params_.np)), pCodes);
    buildCanonicalCodes(codes.t, tCodes);
    const bool singleP = symbolsUsed(codes.p.data(), params_.np) <= 1;

    out.put(16, static_cast<std::uint32_t>(count));
    writePtLengths(out, codes.t.data(), kNT, kTBits, kTSpecial);
    writeCLengths(out, codes, tCodes);
    writePtLengths(out, codes.p.data(), params_.np, params_.pbits, -1);

    // Each symbol is one put: its C code, then for a match the P code and the extra
    // bits, the P code from tables by LzSymbol::slotKey (0: a literal, which adds
    // nothing), so that literals and matches take the same path. The C code is moved
    // over the distance's bits by a multiplication: no shift count to set up.
    std::array<std::uint32_t, kNC> cBits;
    for (std::size_t s = 0; s < cUsed; ++s) cBits[s] = codes.c[s];
    std::array<std::uint64_t, LzSymbol::kSlotKeys> dScale{};  // 2 to the distance's bits
    std::array<std::uint64_t, LzSymbol::kSlotKeys> dCode{};   // the P code shifted over the extra bits
    std::array<std::uint32_t, LzSymbol::kSlotKeys> dBits{};
    dScale[0] = 1;
    for (int j = 0; j < params_.np; ++j) {
        const auto key = static_cast<std::size_t>(2 * j + 3);
        const unsigned extra = static_cast<unsigned>(std::max(j - 1, 0));
        const unsigned len = singleP ? 0u : codes.p[static_cast<std::size_t>(j)];
        dCode[key] = singleP ? 0u : std::uint32_t{pCodes[static_cast<std::size_t>(j)]} << extra;
        dBits[key] = len + extra;
        dScale[key] = std::uint64_t{1} << (len + extra);
    }
    constexpr std::size_t kSymbolBytes = 6;  // a C code, a P code and extra bits: at most 16 + 16 + 15 bits
    constexpr std::size_t kChunk = BitWriter::kMaxReserve / kSymbolBytes;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kChunk, count - done);
        BitWriter::Cursor cursor = out.reserve(n * kSymbolBytes);
        auto put = [&](const LzSymbol& s) {
            const std::size_t c = s.c();
            const std::size_t d = s.slotKey();
            cursor.put(cBits[c] + dBits[d], (cCodes[c] * dScale[d]) | dCode[d] | s.extra());
        };
        const LzSymbol* s = symbols + done;
        for (const LzSymbol* const pairsEnd = s + n / 2 * 2; s != pairsEnd; s += 2) {
            put(s[0]);
            put(s[1]);
        }
        if (n % 2) put(*s);
        out.commit(cursor);
        done += n;
    }
}

void BlockEncoder::write(const LzSymbol* symbols, std::size_t count, const BlockStats& stats, bool kept) {
    flush();
    if (!kept) {
        copy_.assign(symbols, symbols + count);
        symbols = copy_.data();
    }
    held_ = symbols;
    heldCount_ = count;
    heldStats_ = stats;
}

void BlockEncoder::flush() {
    const std::size_t count = std::exchange(heldCount_, 0);
    if (count == 0 || out_.stopped()) return;
    // Checked after the block: only the last block is likely to reach the limit, and
    // counting every block's bits first would cost more than the blocks it spares.
    emit(out_, held_, count, codesFor(heldStats_));
    if (!out_.fits(0)) out_.stop();
}

std::vector<LzSymbol> BlockEncoder::takeHeld(BlockStats& stats) {
    stats = heldStats_;
    std::vector<LzSymbol> symbols(held_, held_ + heldCount_);
    heldCount_ = 0;
    return symbols;
}

void BlockEncoder::finish() {
    const std::size_t count = std::exchange(heldCount_, 0);
    if (count == 0 || out_.stopped()) return;
    writeLast(held_, count, heldStats_);
}

// Some readers look a whole longest code ahead of every code they decode: they need,
// after the start of the last C code, as many bits as the block's longest C code, and
// after the start of the last P code as many as its longest P code (the padding of the
// last byte counts). Where the block would end sooner, the cheapest of these that ends
// late enough is written: the last symbol's code length swapped with that of a symbol
// of a longer code (the code stays complete and the tables the same size), or the last
// symbol moved into a block of its own, whose codes are one bit long.
void BlockEncoder::writeLast(const LzSymbol* symbols, std::size_t count, const BlockStats& stats) {
    // What cannot shrink is known without building its codes. The bound costs a pass
    // over the counts: a block with too few symbols to reach the limit is spared it.
    if (out_.limited()) {
        // The bound at its largest: every symbol used, its code and a match's distance
        // class at their entropy's most (9 and 5 bits).
        const std::uint64_t matches = count - stats.slots[0];
        std::uint64_t extra = 0;
        for (int j = 0; j < params_.np; ++j)
            extra += std::uint64_t{stats.p()[j]} * extraOf(static_cast<unsigned>(j) + 1);
        const std::uint64_t tables = 16 + 2 * kTBits + kCBits + 2 * static_cast<std::uint64_t>(params_.pbits) + 6;
        const std::uint64_t boundAtMost = tables + 10 * std::uint64_t{count} + 5 * matches + extra;
        if (!out_.fits(boundAtMost) && !fits(leastLastBits(symbols, count, stats))) return;
    }
    const BlockCodes codes = codesFor(stats);
    const LzSymbol last = symbols[count - 1];
    const bool match = last.slot() != 0;
    const int lastClass = match ? static_cast<int>(last.slot()) - 1 : 0;
    const std::uint64_t start = out_.bits();
    // The swaps below keep the multiset of code lengths and which symbols are used, so
    // these hold for every candidate, and so do the header's bits: only the symbols'
    // bits change.
    const bool singleP = symbolsUsed(codes.p.data(), params_.np) <= 1;
    const std::uint8_t longestC = *std::max_element(codes.c.begin(), codes.c.end());
    const std::uint8_t longestP = *std::max_element(codes.p.begin(), codes.p.begin() + params_.np);
    auto readable = [&](const BlockCodes& c, std::uint64_t bits) {
        const std::uint64_t distanceBits = !match ? 0 : (singleP ? 0 : c.p[static_cast<std::size_t>(lastClass)]) + std::max(lastClass - 1, 0);
        const std::uint64_t end = start + bits;
        const std::uint64_t padded = (end + 7) / 8 * 8;
        if (padded - (end - distanceBits - c.c[last.c()]) < longestC) return false;
        if (!match || singleP) return true;
        return padded - (end - distanceBits) >= longestP;
    };
    const std::uint64_t wholeBits = blockBits(codes, stats);
    if (count == 1 || readable(codes, wholeBits)) {
        if (fits(wholeBits)) emit(out_, symbols, count, codes);
        return;
    }

    const BlockStats tailStats = statsOf(&last, 1);
    BlockStats headStats = stats;
    --headStats.c[last.c()];
    --headStats.slots[last.slot()];
    const BlockCodes headCodes = codesFor(headStats);
    const BlockCodes tailCodes = codesFor(tailStats);
    std::uint64_t best = blockBits(headCodes, headStats) + blockBits(tailCodes, tailStats);
    std::optional<BlockCodes> swapped;

    // For each longer length, the most used symbol of that length to swap with.
    auto partners = [](const std::uint8_t* len, const std::uint32_t* freq, std::size_t n, std::size_t self) {
        std::array<int, kMaxCodeLength + 1> pick;
        pick.fill(-1);
        for (std::size_t s = 0; s < n; ++s) {
            const int l = len[s];
            if (l > len[self] && (pick[l] < 0 || freq[s] > freq[pick[l]])) pick[l] = static_cast<int>(s);
        }
        pick[len[self]] = static_cast<int>(self);
        return pick;
    };
    const auto cPick = partners(codes.c.data(), stats.c.data(), kNC, last.c());
    std::array<int, kMaxCodeLength + 1> pPick;
    pPick.fill(-1);
    if (match) pPick = partners(codes.p.data(), stats.p(), static_cast<std::size_t>(params_.np), static_cast<std::size_t>(lastClass));
    else pPick[0] = 0;
    // Bits the swap of the lengths of symbols a and b adds.
    auto swapCost = [](const std::uint8_t* len, const std::uint32_t* freq, std::size_t a, std::size_t b) {
        return (std::int64_t{freq[a]} - std::int64_t{freq[b]}) * (std::int64_t{len[b]} - std::int64_t{len[a]});
    };
    for (int cp : cPick) {
        if (cp < 0) continue;
        for (int pp : pPick) {
            if (pp < 0) continue;
            BlockCodes c = codes;
            std::swap(c.c[last.c()], c.c[static_cast<std::size_t>(cp)]);
            std::int64_t delta = swapCost(codes.c.data(), stats.c.data(), last.c(), static_cast<std::size_t>(cp));
            if (match) {
                std::swap(c.p[static_cast<std::size_t>(lastClass)], c.p[static_cast<std::size_t>(pp)]);
                if (!singleP)
                    delta += swapCost(codes.p.data(), stats.p(), static_cast<std::size_t>(lastClass), static_cast<std::size_t>(pp));
            }
            const std::uint64_t bits = wholeBits + static_cast<std::uint64_t>(delta);
            if (readable(c, bits) && bits < best) {
                best = bits;
                swapped = c;
            }
        }
    }
    if (!fits(best)) return;
    if (swapped) {
        emit(out_, symbols, count, *swapped);
        return;
    }
    emit(out_, symbols, count - 1, headCodes);
    emit(out_, &last, 1, tailCodes);
}

bool BlockEncoder::fits(std::uint64_t bits) {
    if (out_.fits(bits)) return true;
    out_.stop();
    return false;
}

// The bits of a block from its statistics: the header as written, each symbol's code
// and a match's distance code and extra bits.
std::uint64_t BlockEncoder::blockBits(const BlockCodes& codes, const BlockStats& stats) const {
    BitCounter counter;
    const std::array<std::uint16_t, kNT> tCodes{};
    counter.put(16, 0);
    writePtLengths(counter, codes.t.data(), kNT, kTBits, kTSpecial);
    writeCLengths(counter, codes, tCodes);
    writePtLengths(counter, codes.p.data(), params_.np, params_.pbits, -1);
    const bool singleP = symbolsUsed(codes.p.data(), params_.np) <= 1;
    std::uint64_t bits = counter.bits;
    const auto cUsed = static_cast<std::size_t>(usedCount(codes.c.data(), kNC));
    for (std::size_t s = 0; s < cUsed; ++s) bits += std::uint64_t{stats.c[s]} * codes.c[s];
    for (int j = 0; j < params_.np; ++j)
        bits += std::uint64_t{stats.p()[j]} * ((singleP ? 0 : codes.p[static_cast<std::size_t>(j)]) + std::max(j - 1, 0));
    return bits;
}

}  // namespace unlha
