#include "unlha/archive/archive_writer.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/header_writer.h"
#include "unlha/archive/segment_pool.h"
#include "unlha/archive/spool.h"

namespace unlha {
namespace {

// Workers run ahead of the writer so that one large file does not stall the others,
// bounded by the number of entries waiting and by the compressed bytes they hold in
// memory. Output beyond kSpoolMemory per entry goes to a temporary file. Memory per
// worker stays near kSpoolMemory + kBufferedPerWorker.
constexpr std::size_t kSpoolMemory = 2 << 20;
constexpr std::uint64_t kBufferedPerWorker = 8 << 20;
constexpr std::size_t kJobsPerWorker = 4096;
constexpr std::size_t kMaxJobsAhead = 65536;
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
// A file that does not shrink and is no larger than this is read again by its worker
// and kept in its spool as stored; a larger one is read again by the writing thread.
// Thousands of small incompressible files (compressed man pages, fonts) would otherwise
// cost the writing thread an open, a stat and a read each.
constexpr std::uint64_t kStoredInSpool = kIoBufferSize;

[[noreturn]] void sourceError(const std::filesystem::path& p, const std::string& what, int err = 0) {
    throw ArchiveError(ErrorKind::SourceRead,
                       p.string() + ": " + what + (err ? std::string(": ") + std::strerror(err) : ""), err);
}

Entry metaFrom(const struct stat& st, std::string name) {
    Entry e;
    e.name = std::move(name);
    e.mtime = st.st_mtim.tv_sec;
    e.unixMode = static_cast<std::uint16_t>(st.st_mode & 0xFFFF);
    e.uid = static_cast<std::uint16_t>(st.st_uid);
    e.gid = static_cast<std::uint16_t>(st.st_gid);
    return e;
}

// Opens a file to archive, never through a link, and checks that it is a regular file.
UniqueFd openSource(const std::filesystem::path& host, struct stat& st) {
    int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) sourceError(host, "cannot open", errno);
    UniqueFd source(fd);
    if (::fstat(fd, &st) != 0) sourceError(host, "cannot stat", errno);
    if (!S_ISREG(st.st_mode)) sourceError(host, "not a regular file");
    return source;
}

// One worker per core this process may run on (taskset, a cpuset), not per core of the
// machine: more workers than cores only add switches and memory.
unsigned usableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ownerFits(const struct stat& st) { return st.st_uid <= 0xFFFF && st.st_gid <= 0xFFFF; }

// Stops compression once the output is as large as the input: the entry is stored instead.
struct NotSmaller {};

class CappedWriter : public ByteWriter {
public:
    CappedWriter(ByteWriter& next, std::uint64_t cap) : next_(next), cap_(cap) {}
    void write(const std::uint8_t* src, std::size_t n) override {
        written_ += n;
        if (written_ >= cap_) throw NotSmaller{};
        next_.write(src, n);
    }

private:
    ByteWriter& next_;
    std::uint64_t cap_, written_ = 0;
};

// Ends a worker's file early once the archive has failed.
struct Cancelled {};

// Publishes how far a file has been read, for progress reports on the calling thread;
// `tick` (when set) reports directly, for files compressed on the calling thread.
class CountingReader : public ByteReader {
public:
    CountingReader(ByteReader& in, std::atomic<std::uint64_t>& done, const std::atomic<bool>& cancelled,
                   std::function<void()> tick)
        : in_(in), done_(done), cancelled_(cancelled), tick_(std::move(tick)) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        if (cancelled_.load(std::memory_order_relaxed)) throw Cancelled{};
        std::size_t r = in_.read(dst, n);
        done_.fetch_add(r, std::memory_order_relaxed);
        if (tick_) tick_();
        return r;
    }

private:
    ByteReader& in_;
    std::atomic<std::uint64_t>& done_;
    const std::atomic<bool>& cancelled_;
    std::function<void()> tick_;
};

// One regular file: compressed by a worker, written by the calling thread.
struct FileJob {
    const FileItem* item = nullptr;
    bool finished = false;
    std::exception_ptr error;
    std::atomic<std::uint64_t> done{0}, total{0};
    Entry entry;  // name, mode, owner, mtime; method, sizes and CRC once compressed
    bool withOwner = true;
    bool reread = false;  // copy the source again as -lh0-: compression did not shrink it
    std::unique_ptr<Spool> spool;
    std::vector<std::uint8_t> header;  // built with the data, off the writing thread
};

class Writer {
public:
    Writer(const std::filesystem::path& out, const std::vector<WriteItem>& items, const WriteOptions& options);
    Writer(int fd, const std::vector<WriteItem>& items, const WriteOptions& options);
    Writer(int fd, ItemSource& source, const WriteOptions& options);
    ~Writer();
    void run();

private:
    // An item in archive order and, for a regular file, its job.
    struct Slot { const WriteItem* item; FileJob* job; };

    void start();
    void checkOptions() const;
    void add(const WriteItem& it);  // with mutex_ held when a feeder runs
    void feed(ItemSource& source);
    std::optional<Slot> slot(std::size_t i);
    void worker();
    bool mayStart() const { return nextJob_ < writtenJobs_ + window_ && buffered_ < bufferLimit_; }
    void compress(FileJob& job);
    void compressData(FileJob& job);
    void keepStored(FileJob& job, int fd);
    void writeFile(FileJob& job);
    void writeCopied(Entry e, bool withOwner, const std::function<void(ByteWriter&)>& data);
    void progress(const std::string& name, std::uint64_t done, std::uint64_t total) {
        if (options_.progress) options_.progress(name, done, total);
    }

    const std::vector<WriteItem>* items_ = nullptr;
    const WriteOptions& options_;
    std::filesystem::path tempDir_;
    OutputFile out_;
    std::vector<std::unique_ptr<FileJob>> jobs_;
    std::vector<Slot> slots_;
    std::deque<WriteItem> fedItems_;  // items taken from a source; a deque keeps them in place
    std::vector<std::thread> threads_;
    std::thread feeder_;
    std::unique_ptr<SegmentPool> segments_;  // for the segments of large files; none with one thread
    unsigned maxThreads_ = 1;
    bool inline_ = true;  // files compressed on the calling thread: one thread only
    bool fed_ = true;     // every item is in slots_ (a source has ended or failed)
    std::exception_ptr feedError_;
    std::mutex mutex_;
    std::condition_variable workAvailable_, jobFinished_, itemAdded_;
    std::size_t nextJob_ = 0, writtenJobs_ = 0, window_ = 1;
    std::uint64_t buffered_ = 0, bufferLimit_ = 0;  // compressed bytes held in memory by finished entries
    const FileJob* awaited_ = nullptr;  // the job the calling thread waits for
    bool stop_ = false;
    std::atomic<bool> cancelled_{false};
};

Writer::Writer(const std::filesystem::path& out, const std::vector<WriteItem>& items, const WriteOptions& options)
    : items_(&items), options_(options),
      tempDir_(!options.spoolDir.empty() ? options.spoolDir : out.parent_path().empty() ? "." : out.parent_path()),
      out_(out) {
    start();
}

Writer::Writer(int fd, const std::vector<WriteItem>& items, const WriteOptions& options)
    : items_(&items), options_(options), tempDir_(options.spoolDir), out_(fd, "the archive being written") {
    if (tempDir_.empty()) throw std::invalid_argument("writeArchive: a descriptor needs a spool directory");
    start();
}

Writer::Writer(int fd, ItemSource& source, const WriteOptions& options)
    : options_(options), tempDir_(options.spoolDir), out_(fd, "the archive being written") {
    if (tempDir_.empty()) throw std::invalid_argument("writeArchive: a descriptor needs a spool directory");
    checkOptions();
    // How many files will come is not known: workers start as files arrive, up to one
    // per core, and the look-ahead is sized for all of them.
    maxThreads_ = options.threads ? options.threads : usableCores();
    inline_ = maxThreads_ <= 1;
    if (maxThreads_ > 1) segments_ = std::make_unique<SegmentPool>(maxThreads_);
    window_ = std::clamp<std::size_t>(static_cast<std::size_t>(maxThreads_) * kJobsPerWorker, 1, kMaxJobsAhead);
    bufferLimit_ = maxThreads_ * kBufferedPerWorker;
    fed_ = false;
    feeder_ = std::thread([this, &source] { feed(source); });
}

void Writer::checkOptions() const {
    if (options_.method != Method::Lh5 && options_.method != Method::Lh6 && options_.method != Method::Lh7)
        throw std::invalid_argument("writeArchive: method must be -lh5-, -lh6- or -lh7-");
}

void Writer::add(const WriteItem& it) {
    FileJob* job = nullptr;
    if (auto f = std::get_if<FileItem>(&it)) {
        checkStoredName(f->name, false, false);
        jobs_.push_back(std::make_unique<FileJob>());
        job = jobs_.back().get();
        job->item = f;
    } else if (auto d = std::get_if<DirItem>(&it)) {
        checkStoredName(d->name, true, false);
    } else if (auto l = std::get_if<LinkItem>(&it)) {
        checkStoredName(l->name, false, true);
    } else {
        const Entry& e = std::get<CopyItem>(it).entry;
        checkStoredName(e.name, e.isDirectory, e.isSymlink);
    }
    slots_.push_back({&it, job});
}

void Writer::start() {
    checkOptions();
    for (const WriteItem& it : *items_) add(it);
    unsigned n = options_.threads ? options_.threads : usableCores();
    if (n > 1) segments_ = std::make_unique<SegmentPool>(n);
    n = static_cast<unsigned>(std::min<std::size_t>(n, jobs_.size()));
    window_ = std::clamp<std::size_t>(static_cast<std::size_t>(n) * kJobsPerWorker, 1, kMaxJobsAhead);
    bufferLimit_ = n * kBufferedPerWorker;
    // One thread: compress on the calling thread, sparing a hand-over per entry.
    inline_ = n <= 1;
    if (!inline_)
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { worker(); });
}

// Takes the source's items into slots_ until it ends, fails or the writer stops.
void Writer::feed(ItemSource& source) {
    try {
        while (std::optional<WriteItem> next = source.next()) {
            bool file = std::holds_alternative<FileItem>(*next);
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                fedItems_.push_back(std::move(*next));
                add(fedItems_.back());
                if (file && !inline_ && threads_.size() < maxThreads_ && threads_.size() < jobs_.size())
                    threads_.emplace_back([this] { worker(); });
            }
            itemAdded_.notify_one();
            if (file) workAvailable_.notify_one();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        feedError_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        fed_ = true;
    }
    itemAdded_.notify_one();
    workAvailable_.notify_all();
}

// The i-th item, once it has come; nothing after the last. Rethrows the source's failure.
std::optional<Writer::Slot> Writer::slot(std::size_t i) {
    if (!feeder_.joinable()) {
        if (i < slots_.size()) return slots_[i];
        return std::nullopt;
    }
    std::unique_lock lock(mutex_);
    itemAdded_.wait(lock, [&] { return i < slots_.size() || fed_; });
    if (i < slots_.size()) return slots_[i];
    if (feedError_) std::rethrow_exception(feedError_);
    return std::nullopt;
}

Writer::~Writer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cancelled_ = true;  // after a failure: workers drop the files they are compressing
    workAvailable_.notify_all();
    // The feeder ends once its source gives the next item (or ends); it starts no worker
    // after stop_, so the list of threads is final when it has been joined.
    if (feeder_.joinable()) feeder_.join();
    for (std::thread& t : threads_) t.join();
}

void Writer::worker() {
    for (;;) {
        FileJob* job;
        {
            std::unique_lock lock(mutex_);
            workAvailable_.wait(lock, [&] { return stop_ || (nextJob_ < jobs_.size() ? mayStart() : fed_); });
            if (stop_ || nextJob_ >= jobs_.size()) return;
            job = jobs_[nextJob_++].get();
        }
        try {
            compress(*job);
        } catch (...) {
            job->spool.reset();
            job->error = std::current_exception();
        }
        bool awaited;
        {
            std::lock_guard lock(mutex_);
            job->finished = true;
            buffered_ += job->spool ? job->spool->memoryUsed() : 0;
            awaited = awaited_ == job;
        }
        if (awaited) jobFinished_.notify_one();  // only the calling thread waits, for one job
    }
}

void Writer::compress(FileJob& job) {
    compressData(job);
    job.header = buildHeader(job.entry, job.withOwner);
}

void Writer::compressData(FileJob& job) {
    const std::filesystem::path& host = job.item->host;
    struct stat st;
    UniqueFd source = openSource(host, st);
    int fd = source.get();
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxFileSize)
        throw ArchiveError(ErrorKind::TooLarge, host.string() + ": files of 4 GiB or more cannot be stored");
    job.total = size;
    job.entry = metaFrom(st, job.item->name);
    job.withOwner = ownerFits(st);
    job.entry.originalSize = size;
    if (size == 0) return;
    job.reread = true;

    // The entry is the file's first `size` bytes as it was opened; a file that grows later
    // is cut there, one that shrinks is an error.
    SourceReader src(fd, size, host.string());
    std::function<void()> tick;
    if (inline_) tick = [&] { progress(job.item->name, job.done.load(std::memory_order_relaxed), size); };
    CountingReader counted(src, job.done, cancelled_, std::move(tick));
    job.spool = std::make_unique<Spool>(tempDir_, kSpoolMemory);
    CappedWriter capped(*job.spool, size);
    try {
        EncodeStats stats = segments_ ? lhEncode(options_.method, options_.level, counted, capped, *segments_)
                                      : lhEncode(options_.method, options_.level, counted, capped);
        if (src.consumed() != size) sourceError(host, "file shrank while being read");
        job.reread = false;
        job.entry.method = options_.method;
        job.entry.packedSize = stats.packed;
        job.entry.crc = stats.crc;
    } catch (const NotSmaller&) {
        job.spool.reset();
        if (size <= kStoredInSpool) keepStored(job, fd);
    }
}

// Reads a small file that compression did not shrink again, into the job's spool as
// stored data.
void Writer::keepStored(FileJob& job, int fd) {
    const std::filesystem::path& host = job.item->host;
    const std::uint64_t size = job.entry.originalSize;
    if (::lseek(fd, 0, SEEK_SET) != 0) sourceError(host, "cannot read", errno);
    SourceReader src(fd, size, host.string());
    auto spool = std::make_unique<Spool>(tempDir_, kSpoolMemory);
    CrcWriter crc(spool.get());
    copyStream(src, crc);
    if (crc.count() != size) sourceError(host, "file shrank while being read");
    job.entry.packedSize = size;
    job.entry.crc = crc.crc();
    job.spool = std::move(spool);
    job.reread = false;
}

void Writer::writeFile(FileJob& job) {
    Entry& e = job.entry;
    std::vector<std::uint8_t> header = std::move(job.header);
    std::uint64_t headerAt = out_.offset();
    out_.write(header.data(), header.size());
    if (!job.reread) {
        if (job.spool) job.spool->copyTo(out_);
        job.spool.reset();
        progress(e.name, e.originalSize, e.originalSize);
        return;
    }
    // A large file stored: read it again, computing the CRC on the way, then fix the header.
    // It is opened anew so that entries waiting to be written hold no descriptors.
    const std::filesystem::path& host = job.item->host;
    struct stat st;
    UniqueFd source = openSource(host, st);
    SourceReader src(source.get(), e.originalSize, host.string());
    CrcWriter crc(&out_);
    std::vector<std::uint8_t> buf(kIoBufferSize);
    for (std::size_t n; (n = src.read(buf.data(), buf.size())) > 0;) {
        crc.write(buf.data(), n);
        progress(e.name, crc.count(), e.originalSize);
    }
    if (crc.count() != e.originalSize) sourceError(host, "file shrank while being read");
    setHeaderData(header, e.originalSize, e.originalSize, crc.crc());
    out_.patch(headerAt, header);
}

void Writer::writeCopied(Entry e, bool withOwner, const std::function<void(ByteWriter&)>& data) {
    std::vector<std::uint8_t> header = buildHeader(e, withOwner);
    out_.write(header.data(), header.size());
    if (data) data(out_);
    progress(e.name, e.originalSize, e.originalSize);
}

void Writer::run() {
    std::size_t jobIndex = 0;
    for (std::size_t i = 0;; ++i) {
        const std::optional<Slot> at = slot(i);
        if (!at) break;
        const WriteItem& it = *at->item;
        if (at->job) {
            FileJob& job = *at->job;
            if (inline_) {
                try {
                    compress(job);
                } catch (...) {
                    job.error = std::current_exception();
                }
            } else {
                std::unique_lock lock(mutex_);
                awaited_ = &job;
                while (!jobFinished_.wait_for(lock, std::chrono::milliseconds(100), [&] { return job.finished; })) {
                    lock.unlock();
                    progress(job.item->name, job.done.load(std::memory_order_relaxed), job.total.load());
                    lock.lock();
                }
                awaited_ = nullptr;
            }
            if (job.error) std::rethrow_exception(job.error);
            std::uint64_t held = job.spool ? job.spool->memoryUsed() : 0;
            writeFile(job);
            bool wake;
            {
                std::lock_guard lock(mutex_);
                writtenJobs_ = ++jobIndex;
                // Waiting workers are woken in batches, once half the window is free or the
                // buffered bytes fell below the limit: waking one per entry costs more than
                // compressing a small file.
                wake = nextJob_ - writtenJobs_ == window_ / 2 || (buffered_ >= bufferLimit_ && buffered_ - held < bufferLimit_);
                buffered_ -= held;
            }
            if (wake) workAvailable_.notify_all();
        } else if (auto d = std::get_if<DirItem>(&it)) {
            struct stat st;
            if (::stat(d->host.c_str(), &st) != 0) sourceError(d->host, "cannot stat", errno);
            if (!S_ISDIR(st.st_mode)) sourceError(d->host, "not a directory");
            Entry e = metaFrom(st, d->name);
            e.method = Method::Lhd;
            e.isDirectory = true;
            writeCopied(e, ownerFits(st), nullptr);
        } else if (auto l = std::get_if<LinkItem>(&it)) {
            struct stat st;
            if (::lstat(l->host.c_str(), &st) != 0) sourceError(l->host, "cannot stat", errno);
            if (!S_ISLNK(st.st_mode)) sourceError(l->host, "not a symbolic link");
            std::error_code ec;
            std::filesystem::path target = std::filesystem::read_symlink(l->host, ec);
            if (ec) sourceError(l->host, "cannot read the link", ec.value());
            Entry e = metaFrom(st, l->name);
            e.method = Method::Lhd;
            e.isSymlink = true;
            e.linkTarget = target.string();
            e.unixMode = 0120777;
            if (e.linkTarget.find('\0') != std::string::npos) sourceError(l->host, "link target contains NUL");
            writeCopied(e, ownerFits(st), nullptr);
        } else {
            const CopyItem& c = std::get<CopyItem>(it);
            writeCopied(c.entry, true, [&](ByteWriter& w) { c.source->copyPacked(c.entry, w); });
        }
    }
    const std::uint8_t endMarker = 0;
    out_.write(&endMarker, 1);
    out_.finish();
}

}  // namespace

void writeArchive(const std::filesystem::path& out, const std::vector<WriteItem>& items, const WriteOptions& options) {
    Writer(out, items, options).run();
}

void writeArchive(int fd, const std::vector<WriteItem>& items, const WriteOptions& options) {
    Writer(fd, items, options).run();
}

void writeArchive(int fd, ItemSource& items, const WriteOptions& options) {
    Writer(fd, items, options).run();
}

}  // namespace unlha
