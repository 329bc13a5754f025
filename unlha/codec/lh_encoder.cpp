// lhEncode: the input is cut into segments, each compressed on its own with the window
// before it as history, and their bits are joined in order into one stream.
#include <deque>
#include <future>
#include <memory>
#include <stdexcept>

#include "unlha/codec/bit_writer.h"
#include "unlha/codec/crc16.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/lh_format.h"
#include "unlha/codec/segment_encoder.h"

namespace unlha {
namespace {

class CallingThread : public SegmentRunner {
public:
    unsigned parallelism() const override { return 1; }
    void run(std::function<void()> task) override { task(); }
};

std::size_t readUpTo(ByteReader& in, std::uint8_t* dst, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = in.read(dst + got, n - got);
        if (r == 0) break;
        got += r;
    }
    return got;
}

}  // namespace

EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out) {
    CallingThread here;
    return lhEncode(method, level, in, out, here);
}

EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out, SegmentRunner& runner) {
    if (method == Method::Lh4) throw std::invalid_argument("-lh4- is read, not written");
    const lh::StreamParams params = lh::streamParams(method);
    BitWriter bits(out);
    EncodeStats stats;
    auto append = [&](SegmentOutput done) {
        stats.crc = crc16Combine(stats.crc, done.crc, done.size);
        bits.append(done.bits.data(), done.bitCount);
        if (done.lastBlock.empty()) return;
        BlockEncoder last(params, bits);
        last.write(done.lastBlock.data(), done.lastBlock.size(), done.lastStats);
        last.finish();
    };

    std::deque<std::future<SegmentOutput>> inFlight;
    std::vector<std::uint8_t> history;
    // One segment is read ahead, to know which one is the last.
    std::vector<std::uint8_t> next(kSegmentBytes);
    std::size_t nextSize = readUpTo(in, next.data(), next.size());
    while (nextSize > 0) {
        SegmentInput segment;
        segment.bytes.reserve(history.size() + nextSize);
        segment.bytes.assign(history.begin(), history.end());
        segment.bytes.insert(segment.bytes.end(), next.begin(), next.begin() + static_cast<std::ptrdiff_t>(nextSize));
        segment.history = history.size();
        stats.original += nextSize;
        const std::size_t keep = std::min<std::size_t>(params.window, segment.bytes.size());
        history.assign(segment.bytes.end() - static_cast<std::ptrdiff_t>(keep), segment.bytes.end());
        nextSize = readUpTo(in, next.data(), next.size());
        segment.last = nextSize == 0;

        if (inFlight.size() >= std::max(1u, runner.parallelism())) {
            append(inFlight.front().get());
            inFlight.pop_front();
        }
        auto task = std::make_shared<std::packaged_task<SegmentOutput()>>(
            [method, level, s = std::move(segment)] { return encodeSegment(method, level, s); });
        inFlight.push_back(task->get_future());
        runner.run([task] { (*task)(); });
    }
    for (; !inFlight.empty(); inFlight.pop_front()) append(inFlight.front().get());
    bits.finish();
    stats.packed = bits.bytes();
    return stats;
}

}  // namespace unlha
