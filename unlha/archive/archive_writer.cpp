#include "unlha/archive/archive_writer.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/header_writer.h"
#include "unlha/archive/segment_pool.h"
#include "unlha/archive/spool.h"
#include "unlha/parallel/ordered_work.h"

namespace unlha {
namespace {

// Workers run ahead of the writer so that one large file does not stall the others,
// bounded by the number of entries waiting and by the compressed bytes they hold in
// memory. Output beyond kSpoolMemory per entry goes to a temporary file. Memory per
// worker stays near kSpoolMemory + kBufferedPerWorker.
constexpr std::size_t kSpoolMemory = 2 << 20;
constexpr std::uint64_t kBufferedPerWorker = 8 << 20;
// Small files are compressed several to a task, up to kBatchItems items or kBatchBytes
// of input: a hand-over per empty file costs more than the file. The look-ahead is
// counted in tasks, so at most kMaxBatchesAhead * kBatchItems items wait.
constexpr std::size_t kBatchItems = 256;
constexpr std::uint64_t kBatchBytes = 128 << 10;
constexpr std::size_t kBatchesPerWorker = 16;
constexpr std::size_t kMaxBatchesAhead = 256;
// Files that together are no larger than this are compressed on the calling thread:
// handing them to another thread costs more than it gains.
constexpr std::uint64_t kOneThreadBytes = kBatchBytes;
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
// A file no larger than this is read whole, with one call, before it is compressed; when
// it does not shrink, its worker keeps it in its spool as stored from those bytes. A
// larger one is read again by the writing thread. Thousands of small incompressible
// files (compressed man pages, fonts) would otherwise cost an open, a stat and a read
// each a second time.
constexpr std::uint64_t kReadWhole = kIoBufferSize;

[[noreturn]] void sourceError(const std::string& host, const std::string& what, int err = 0) {
    throw ArchiveError(ErrorKind::SourceRead, host + ": " + what + (err ? std::string(": ") + std::strerror(err) : ""),
                       err);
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
UniqueFd openSource(const std::string& host, struct stat& st) {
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
    std::atomic<bool> finished{false};
    std::exception_ptr error;
    std::atomic<std::uint64_t> done{0}, total{0};
    Entry entry;  // name, mode, owner, mtime; method, sizes and CRC once compressed
    bool withOwner = true;
    bool reread = false;  // copy the source again as -lh0-: compression did not shrink it
    std::unique_ptr<Spool> spool;
    std::vector<std::uint8_t> header;  // built with the data, off the writing thread
};

// A file of a batch as opened before its turn: the files of a batch are opened, stat'ed
// and (the small ones) read one after the other before any is compressed, so that those
// calls run back to back instead of each after a file's compression has pushed the
// kernel's code and data out of the caches.
struct OpenedFile {
    bool ready = false;                  // open, its job's entry filled in
    UniqueFd fd;                         // open until its bytes have been read
    const std::uint8_t* data = nullptr;  // its bytes, read whole
    std::exception_ptr error;            // what opening or reading it met, thrown at its turn
};

class Writer;

// A run of items in archive order and the jobs of its regular files, compressed by one
// task. Items taken from a source are kept here, the others stay the caller's.
struct Batch {
    struct Slot {
        const WriteItem* item;
        FileJob* job;
    };
    Writer* writer = nullptr;
    std::vector<WriteItem> owned;
    std::vector<Slot> slots;
    std::deque<FileJob> jobs;  // FileJob stays in place
    std::uint64_t bytes = 0;   // of the files, as their items tell
    bool unknownSize = false;  // a file of unknown size: it ends the batch
    void operator()();
    std::uint64_t held() const {
        std::uint64_t n = 0;
        for (const FileJob& j : jobs) n += j.spool ? j.spool->memoryUsed() : 0;
        return n;
    }
};

using Work = parallel::OrderedWork<Batch>;

class Writer {
public:
    Writer(const std::filesystem::path& out, const std::vector<WriteItem>& items, const WriteOptions& options);
    Writer(int fd, const std::vector<WriteItem>& items, const WriteOptions& options);
    Writer(int fd, ItemSource& source, const WriteOptions& options);
    ~Writer();
    void run();
    void compressBatch(Batch& batch);

private:
    void checkOptions() const;
    std::uint64_t checkedBytes(const std::vector<WriteItem>& items) const;
    void startWork(std::uint64_t knownBytes);
    void check(const WriteItem& it) const;
    std::unique_ptr<Batch> gather();
    bool submit(std::unique_ptr<Batch> batch);
    void topUp();
    void feed();
    void openAhead(Batch& batch, std::vector<OpenedFile>& opened);
    void open(FileJob& job, OpenedFile& file);
    void compressData(FileJob& job, OpenedFile& file, bool onCaller);
    void keepStored(FileJob& job, const std::uint8_t* data, std::uint16_t crc);
    void writeFile(FileJob& job);
    void writeSlot(const Batch::Slot& at);
    void writeCopied(Entry e, bool withOwner);
    void progress(const std::string& name, std::uint64_t done, std::uint64_t total) {
        if (options_.progress) options_.progress(name, done, total);
    }

    const std::vector<WriteItem>* items_ = nullptr;
    std::size_t nextItem_ = 0;  // of items_
    ItemSource* source_ = nullptr;
    bool sourceEnded_ = false;              // the items have all been gathered
    std::optional<WriteItem> pendingItem_;  // taken from the source, not yet in a batch
    std::size_t batches_ = 0;               // gathered so far
    const WriteOptions& options_;
    std::filesystem::path tempDir_;
    OutputFile out_;
    const std::thread::id caller_ = std::this_thread::get_id();
    unsigned workers_ = 0;  // 0: everything on the calling thread
    // Before work_, so that it outlives the batches that work_ waits for when it ends.
    std::unique_ptr<SegmentPool> segments_;  // for the segments of large files; none with one thread
    std::unique_ptr<Work> work_;
    // A task of the pool gathers a source's items while the calling thread writes; where
    // none can be started, the calling thread gathers between writes.
    bool gatherHere_ = true;
    bool feeding_ = false;  // with feedMutex_ held once the feeder runs
    std::mutex feedMutex_;
    std::condition_variable feedEnded_;
    std::atomic<bool> cancelled_{false};
};

void Batch::operator()() { writer->compressBatch(*this); }

Writer::Writer(const std::filesystem::path& out, const std::vector<WriteItem>& items, const WriteOptions& options)
    : items_(&items), options_(options),
      tempDir_(!options.spoolDir.empty() ? options.spoolDir : out.parent_path().empty() ? "."
                                                                                        : out.parent_path()),
      out_(out) {
    startWork(checkedBytes(items));
}

Writer::Writer(int fd, const std::vector<WriteItem>& items, const WriteOptions& options)
    : items_(&items), options_(options), tempDir_(options.spoolDir), out_(fd, "the archive being written") {
    if (tempDir_.empty()) throw std::invalid_argument("writeArchive: a descriptor needs a spool directory");
    startWork(checkedBytes(items));
}

Writer::Writer(int fd, ItemSource& source, const WriteOptions& options)
    : source_(&source), options_(options), tempDir_(options.spoolDir), out_(fd, "the archive being written") {
    if (tempDir_.empty()) throw std::invalid_argument("writeArchive: a descriptor needs a spool directory");
    checkOptions();
    // How many files will come is not known: the first batch tells when they are few.
    startWork(std::numeric_limits<std::uint64_t>::max());
    // Without workers the calling thread compresses every batch itself: a feeder would
    // only add a hand-over per batch.
    if (workers_ == 0) return;
    feeding_ = true;  // before the feeder can end
    gatherHere_ = !parallel::ThreadPool::shared().tryRun([this] { feed(); });
    if (gatherHere_) feeding_ = false;
}

// Checks every name before anything is written; returns the bytes of the files, as far
// as their items tell.
std::uint64_t Writer::checkedBytes(const std::vector<WriteItem>& items) const {
    checkOptions();
    std::uint64_t bytes = 0;
    for (const WriteItem& it : items) {
        check(it);
        if (auto f = std::get_if<FileItem>(&it)) bytes += f->size.value_or(kOneThreadBytes + 1);
    }
    return bytes;
}

void Writer::checkOptions() const {
    if (options_.method != Method::Lh5 && options_.method != Method::Lh6 && options_.method != Method::Lh7)
        throw std::invalid_argument("writeArchive: method must be -lh5-, -lh6- or -lh7-");
}

void Writer::startWork(std::uint64_t knownBytes) {
    const unsigned n = options_.threads ? options_.threads : usableCores();
    // One thread, or little to do: everything on the calling thread, sparing the hand-overs.
    workers_ = n <= 1 || knownBytes <= kOneThreadBytes ? 0 : n;
    Work::Limits limits;
    limits.workers = workers_;
    limits.maxAhead = std::clamp<std::size_t>(std::size_t{n} * kBatchesPerWorker, 2, kMaxBatchesAhead);
    limits.maxHeld = std::uint64_t{n} * kBufferedPerWorker;
    work_ = std::make_unique<Work>(parallel::ThreadPool::shared(), limits, [](const Batch& b) { return b.held(); });
    // A large file is cut into segments whatever the number of threads, so its bytes do
    // not depend on it; with more than one, they are compressed side by side.
    if (n > 1) segments_ = std::make_unique<SegmentPool>(n);
}

Writer::~Writer() {
    cancelled_ = true;  // after a failure: workers drop the files they are compressing
    work_->stop();
    // The feeder ends once its source gives the next item (or ends), which it then drops.
    std::unique_lock lock(feedMutex_);
    feedEnded_.wait(lock, [this] { return !feeding_; });
}

void Writer::check(const WriteItem& it) const {
    if (auto f = std::get_if<FileItem>(&it)) {
        checkStoredName(f->name, false, false);
    } else if (auto d = std::get_if<DirItem>(&it)) {
        checkStoredName(d->name, true, false);
    } else {
        checkStoredName(std::get<LinkItem>(it).name, false, true);
    }
}

// The next run of items, nullptr after the last; throws what the source or a name check
// throws. A batch ends after kBatchItems items, kBatchBytes of files, or a file of
// unknown size, and before a file that would take it past kBatchBytes.
std::unique_ptr<Batch> Writer::gather() {
    auto batch = std::make_unique<Batch>();
    batch->writer = this;
    if (source_) batch->owned.reserve(kBatchItems);
    const auto fits = [&](const WriteItem& it) {
        const auto f = std::get_if<FileItem>(&it);
        return !f || (f->size && batch->bytes + *f->size <= kBatchBytes);
    };
    std::size_t count = 0;
    while (!sourceEnded_ && count < kBatchItems && batch->bytes < kBatchBytes && !batch->unknownSize) {
        const WriteItem* it = nullptr;
        if (source_) {
            if (!pendingItem_) {
                pendingItem_ = source_->next();
                if (!pendingItem_) {
                    sourceEnded_ = true;
                    break;
                }
                check(*pendingItem_);
            }
            it = &*pendingItem_;
        } else if (nextItem_ < items_->size()) {
            it = &(*items_)[nextItem_];
        } else {
            sourceEnded_ = true;
            break;
        }
        if (count > 0 && !fits(*it)) break;
        if (auto f = std::get_if<FileItem>(it)) {
            batch->bytes += f->size.value_or(0);
            batch->unknownSize = !f->size;
        }
        if (source_) {
            batch->owned.push_back(std::move(*pendingItem_));
            pendingItem_.reset();
        } else {
            batch->slots.push_back({it, nullptr});
            ++nextItem_;
        }
        ++count;
    }
    if (count == 0) return nullptr;
    if (source_)
        for (const WriteItem& it : batch->owned) batch->slots.push_back({&it, nullptr});
    for (Batch::Slot& s : batch->slots) {
        if (auto f = std::get_if<FileItem>(s.item)) {
            s.job = &batch->jobs.emplace_back();
            s.job->item = f;
        }
    }
    return batch;
}

bool Writer::submit(std::unique_ptr<Batch> batch) {
    // A first batch that holds all the items is small work: the calling thread does it.
    const bool alone = batches_++ == 0 && sourceEnded_;
    return work_->submit(std::move(batch), alone ? Work::Where::Here : Work::Where::Anywhere);
}

// Gathers on the calling thread while there is room ahead. Without workers nothing is
// compressed ahead of the writing, so one batch at a time: the walk goes on meanwhile.
void Writer::topUp() {
    if (sourceEnded_) return;
    try {
        while (!sourceEnded_ && work_->hasRoom()) {
            std::unique_ptr<Batch> batch = gather();
            if (batch) submit(std::move(batch));
            if (workers_ == 0) break;
        }
    } catch (...) {
        sourceEnded_ = true;
        work_->finish(std::current_exception());
        return;
    }
    if (sourceEnded_) work_->finish();
}

// The pool task that gathers a source's items.
void Writer::feed() {
    std::exception_ptr error;
    try {
        while (std::unique_ptr<Batch> batch = gather())
            if (!submit(std::move(batch))) break;
    } catch (...) {
        error = std::current_exception();
    }
    work_->finish(error);
    std::lock_guard lock(feedMutex_);
    feeding_ = false;
    feedEnded_.notify_all();
}

void Writer::compressBatch(Batch& batch) {
    const bool onCaller = std::this_thread::get_id() == caller_;
    std::vector<OpenedFile> opened(batch.jobs.size());
    openAhead(batch, opened);
    std::size_t i = 0;
    for (FileJob& job : batch.jobs) {
        OpenedFile& file = opened[i++];
        try {
            if (file.error) std::rethrow_exception(file.error);
            if (!file.ready) open(job, file);
            compressData(job, file, onCaller);
            job.header = buildHeader(job.entry, job.withOwner);
        } catch (...) {
            job.spool.reset();
            job.error = std::current_exception();
        }
        job.finished.store(true, std::memory_order_release);
        // The archive ends at this file: the later ones would never be written.
        if (job.error) break;
    }
}

// One buffer per thread, kept: small files come by the thousand. Not cleared, so only the
// pages the files of a batch are read into take memory.
std::uint8_t* wholeFiles() {
    static thread_local std::unique_ptr<std::uint8_t[]> buffer;
    if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReadWhole);
    return buffer.get();
}

// Reads the whole file (its size as opened) into `to`.
void readWhole(const FileJob& job, OpenedFile& file, std::uint8_t* to) {
    const std::uint64_t size = job.entry.originalSize;
    SourceReader reader(file.fd.get(), size, job.item->host);
    if (reader.read(to, static_cast<std::size_t>(size)) != size)
        sourceError(job.item->host, "file shrank while being read");
    file.data = to;
    file.fd = UniqueFd();
}

// Opens the batch's files in order, reading those that fit the buffer together, up to
// the first that does not (opened, read at its turn) or fails (its error kept for its
// turn, the ones after it left alone as they would be then).
void Writer::openAhead(Batch& batch, std::vector<OpenedFile>& opened) {
    std::size_t used = 0, i = 0;
    for (FileJob& job : batch.jobs) {
        // After a failure the files are dropped at their turn.
        if (cancelled_.load(std::memory_order_relaxed)) break;
        OpenedFile& file = opened[i++];
        try {
            open(job, file);
            const std::uint64_t size = job.entry.originalSize;
            if (size == 0) continue;
            if (size > kReadWhole - used) break;
            readWhole(job, file, wholeFiles() + used);
            used += static_cast<std::size_t>(size);
        } catch (...) {
            file.error = std::current_exception();
            break;
        }
    }
}

void Writer::open(FileJob& job, OpenedFile& file) {
    const std::string& host = job.item->host;
    struct stat st;
    UniqueFd source = openSource(host, st);
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxFileSize)
        throw ArchiveError(ErrorKind::TooLarge, host + ": files of 4 GiB or more cannot be stored");
    job.total = size;
    job.entry = metaFrom(st, job.item->name);
    job.withOwner = ownerFits(st);
    job.entry.originalSize = size;
    file.ready = true;
    if (size > 0) file.fd = std::move(source);
}

void Writer::compressData(FileJob& job, OpenedFile& file, bool onCaller) {
    const std::string& host = job.item->host;
    const std::uint64_t size = job.entry.originalSize;
    if (size == 0) return;
    job.reread = true;

    // The entry is the file's first `size` bytes as it was opened; a file that grows later
    // is cut there, one that shrinks is an error. A small one is read whole (the files
    // read ahead of it have all been compressed by now).
    if (!file.data && size <= kReadWhole) readWhole(job, file, wholeFiles());
    SourceReader stream(file.fd.get(), size, host);
    std::optional<MemoryReader> held;
    if (file.data) held.emplace(file.data, size);
    ByteReader& src = held ? static_cast<ByteReader&>(*held) : stream;
    std::function<void()> tick;
    if (onCaller) tick = [&] { progress(job.item->name, job.done.load(std::memory_order_relaxed), size); };
    CountingReader counted(src, job.done, cancelled_, std::move(tick));
    job.spool = std::make_unique<Spool>(tempDir_, kSpoolMemory);
    // A larger file stops being compressed once its output is as large as it is. A file
    // read whole is compressed to its end, but the encoder, knowing the limit, writes no
    // block that would take the stream to the file's size: the output of what does not
    // shrink reaches that size only near its end, where the last block's size is known,
    // and for thousands of small files the exception that stops the other would cost more.
    CappedWriter capped(*job.spool, size);
    ByteWriter& sink = held ? static_cast<ByteWriter&>(*job.spool) : capped;
    std::optional<EncodeStats> stats;
    try {
        stats = segments_ ? lhEncode(options_.method, options_.level, counted, sink, *segments_, size)
                          : lhEncode(options_.method, options_.level, counted, sink, size);
    } catch (const NotSmaller&) {
    }
    if (stats && !stats->reachedLimit) {
        if (!held && stream.consumed() != size) sourceError(host, "file shrank while being read");
        job.reread = false;
        job.entry.method = options_.method;
        job.entry.packedSize = stats->packed;
        job.entry.crc = stats->crc;
        return;
    }
    job.spool.reset();
    if (held) keepStored(job, file.data, stats->crc);
}

// Keeps a small file that compression did not shrink in the job's spool as stored data;
// `crc` is its CRC, as the encoder found it.
void Writer::keepStored(FileJob& job, const std::uint8_t* data, std::uint16_t crc) {
    const std::uint64_t size = job.entry.originalSize;
    auto spool = std::make_unique<Spool>(tempDir_, kSpoolMemory);
    spool->write(data, static_cast<std::size_t>(size));
    job.entry.packedSize = size;
    job.entry.crc = crc;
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
    const std::string& host = job.item->host;
    struct stat st;
    UniqueFd source = openSource(host, st);
    SourceReader src(source.get(), e.originalSize, host);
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

void Writer::writeCopied(Entry e, bool withOwner) {
    std::vector<std::uint8_t> header = buildHeader(e, withOwner);
    out_.write(header.data(), header.size());
    progress(e.name, e.originalSize, e.originalSize);
}

void Writer::writeSlot(const Batch::Slot& at) {
    const WriteItem& it = *at.item;
    if (at.job) {
        if (at.job->error) std::rethrow_exception(at.job->error);
        writeFile(*at.job);
    } else if (auto d = std::get_if<DirItem>(&it)) {
        struct stat st;
        if (::stat(d->host.c_str(), &st) != 0) sourceError(d->host, "cannot stat", errno);
        if (!S_ISDIR(st.st_mode)) sourceError(d->host, "not a directory");
        Entry e = metaFrom(st, d->name);
        e.method = Method::Lhd;
        e.isDirectory = true;
        writeCopied(e, ownerFits(st));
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
        writeCopied(e, ownerFits(st));
    }
}

void Writer::run() {
    // While a worker compresses the batch waited for, its first unfinished file is reported.
    const auto waiting = [this](const Batch& b) {
        for (const FileJob& j : b.jobs) {
            if (j.finished.load(std::memory_order_acquire)) continue;
            progress(j.item->name, j.done.load(std::memory_order_relaxed), j.total.load());
            return;
        }
    };
    for (;;) {
        if (gatherHere_) topUp();
        std::unique_ptr<Batch> batch = work_->next(waiting);
        if (!batch) break;
        for (const Batch::Slot& at : batch->slots) writeSlot(at);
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
