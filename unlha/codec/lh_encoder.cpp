// lhEncode: the input is cut into segments, each compressed on its own with the window
// before it as history, and their bits are joined in order into one stream.
#include <algorithm>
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

// The next segment, after `historySize` bytes of history (copied only when the input
// goes on), read straight into place: of a small input's buffer only the pages read
// into are touched. A segment that met the end of the input is the last one, with no
// read ahead to tell.
SegmentInput readSegment(ByteReader& in, const std::uint8_t* history, std::size_t historySize) {
    SegmentInput s;
    s.history = historySize;
    s.bytes.resize(historySize + kSegmentBytes);
    std::size_t got = 0;
    while (got < kSegmentBytes && !s.last) {
        const std::size_t r = in.read(s.bytes.data() + historySize + got, kSegmentBytes - got);
        got += r;
        s.last = r == 0;
    }
    s.bytes.resize(historySize + got);
    if (got) std::copy_n(history, historySize, s.bytes.begin());
    return s;
}

}  // namespace

EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out, std::uint64_t limit) {
    CallingThread here;
    return lhEncode(method, level, in, out, here, limit);
}

EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out, SegmentRunner& runner,
                     std::uint64_t limit) {
    if (method == Method::Lh4) throw std::invalid_argument("-lh4- is read, not written");
    const lh::StreamParams params = lh::streamParams(method);
    BitWriter bits(out);
    bits.limit(limit);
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
    // A full segment is followed by one read ahead, to know whether it is the last.
    SegmentInput next = readSegment(in, nullptr, 0);
    while (next.bytes.size() > next.history) {
        SegmentInput segment = std::move(next);
        next = SegmentInput{};
        stats.original += segment.bytes.size() - segment.history;
        if (!segment.last) {
            const std::size_t keep = std::min<std::size_t>(params.window, segment.bytes.size());
            next = readSegment(in, segment.bytes.data() + segment.bytes.size() - keep, keep);
            segment.last = next.bytes.size() == next.history;
        }

        if (inFlight.empty() && (segment.last || runner.parallelism() <= 1)) {
            // In turn on this thread: straight into the stream, no hand-over or copy.
            stats.crc = crc16(stats.crc, segment.bytes.data() + segment.history, segment.bytes.size() - segment.history);
            encodeSegment(method, level, segment, bits);
            continue;
        }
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
    stats.reachedLimit = bits.stopped() || !bits.fits(0);
    if (!stats.reachedLimit) bits.finish();
    stats.packed = bits.bytes();
    return stats;
}

}  // namespace unlha
