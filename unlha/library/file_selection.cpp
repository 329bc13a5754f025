#include "unlha/library/file_selection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

#include "platform/dos_platform.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/name_table.h"
#include "unlha/library/wildcard.h"
#include "unlha/parallel/thread_pool.h"

namespace unlha::library {
namespace {

// A warm walk is bound by the kernel's stat and lookup work, which scales to about 12
// threads on a machine with as many cores. With fewer cores the extra threads cost little,
// and on a cold tree they keep more reads waiting on the disk at once.
constexpr int kWalkThreads = 12;
// Entries of one directory visited by one thread at a time.
constexpr std::size_t kChunkEntries = 256;
// The other threads stop listing directories ahead of the in-order pass while this many
// entries wait in them: a tree of millions of files is never held whole.
constexpr std::size_t kMaxEntriesAhead = 32768;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(s[i]) != upper(prefix[i]))
            return false;
    return true;
}

std::size_t componentCount(std::string_view fullDos) {
    // "C:\" has none, "C:\A\B" two.
    if (fullDos.size() <= 3)
        return 0;
    return dos::countSeparators(fullDos);
}

// a + b in one allocation, with room for `spare` more characters.
std::string joined(std::string_view a, std::string_view b, std::size_t spare = 0) {
    std::string s;
    s.reserve(a.size() + b.size() + spare);
    s.append(a).append(b);
    return s;
}

std::string dosForm(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// The names of a directory (without "." and ".."), each once, sorted ignoring case, names
// differing only in case by their bytes. Each name is kept NUL-terminated in one buffer
// and folded once, not in every comparison.
class Listing {
public:
    // Room for the names of `bytes` of directory records (which are longer than their names).
    void reserve(std::size_t bytes) {
        text_.reserve(text_.size() + bytes);
        names_.reserve(names_.size() + bytes / sizeof(dirent64));
    }

    void add(std::string_view name) {
        names_.push_back({static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size())});
        text_.append(name);
        text_.push_back('\0');
    }

    void sort() {
        folded_.resize(text_.size());
        std::transform(text_.begin(), text_.end(), folded_.begin(), upper);
        std::sort(names_.begin(), names_.end(), [this](const Name& a, const Name& b) {
            const int byFolded = view(folded_, a).compare(view(folded_, b));
            return byFolded != 0 ? byFolded < 0 : view(text_, a) < view(text_, b);
        });
        // A directory changed while it was read may give a name twice (one made again
        // after the reading had passed it).
        names_.erase(std::unique(names_.begin(), names_.end(),
                                 [this](const Name& a, const Name& b) { return view(text_, a) == view(text_, b); }),
                     names_.end());
    }

    std::size_t size() const { return names_.size(); }
    std::string_view operator[](std::size_t i) const { return view(text_, names_[i]); }  // NUL follows

private:
    struct Name {
        std::uint32_t at, size;
    };
    static std::string_view view(const std::string& text, const Name& n) { return {text.data() + n.at, n.size}; }

    std::string text_, folded_;
    std::vector<Name> names_;
};

using Files = std::vector<SelectedFile>;

// A listed directory, open for the stat calls of its entries.
struct OpenDir {
    int fd = -1;
    Listing names;
    ~OpenDir() {
        if (fd >= 0)
            ::close(fd);
    }
};

// One directory of a walk. Any thread may list it; its entries, and the directories below
// them, wait here until the calling thread's in-order pass reaches them, so the selection
// is the same however the work was shared.
struct DirNode {
    DirNode(std::string h, std::string p, const std::string& pat, bool must)
        : host(std::move(h)), prefix(std::move(p)), pattern(pat), mustRead(must) {}

    std::string host;
    std::string prefix;  // of the stored names of its entries
    const std::string& pattern;
    bool mustRead;  // false for a pattern's own directory: a missing one matches nothing
    std::atomic<bool> taken{false}, done{false};
    // Filled by the lister: the entries, each subdirectory coming after files[index).
    Files files;
    std::vector<std::pair<std::size_t, std::unique_ptr<DirNode>>> subdirs;
    std::exception_ptr error;  // nothing of the directory is selected then
    // A large directory's entries come in chunks, its subdirs at index 0, each chunk
    // visiting entries [first, last) of the listing it shares.
    bool chunked = false;
    std::shared_ptr<const OpenDir> chunkOf;
    std::size_t first = 0, last = 0;
};

class Selector {
public:
    Selector(const Switches& sw, const std::optional<FileIdentity>& skip, bool mayRepeat)
        : sw_(sw), skip_(skip), mayRepeat_(mayRepeat), maxWorkers_(kWalkThreads - 1) {
        for (const std::string& x : sw_.excludes)
            excludesByPath_ = excludesByPath_ || dos::hasSeparator(x);
    }

    ~Selector() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        queueChanged_.notify_all();
        // A worker may still be starting others: wait until none is left.
        std::unique_lock lock(mutex_);
        workersGone_.wait(lock, [this] { return threads_ == 0; });
    }

    // Hands the pattern's selection, in order, to `give` in runs of files.
    template <typename Give>
    void addPattern(const std::string& pattern, Give&& give) {
        // The directory part and the last component; a root keeps its "\".
        std::string dirPart, last = pattern;
        const std::size_t slash = dos::findLastSeparator(pattern);
        const bool hasDrive = pattern.size() >= 2 && pattern[1] == ':';
        if (slash != std::string::npos) {
            const bool root = slash == 0 || (hasDrive && slash == 2);
            dirPart = pattern.substr(0, root ? slash + 1 : slash);
            last = pattern.substr(slash + 1);
        } else if (hasDrive) {
            dirPart = pattern.substr(0, 2);
            last = pattern.substr(2);
        }
        const bool full = hasDrive || pattern.starts_with('\\');
        const auto dirDos = dos::fullPath(dirPart.empty() ? "." : dirPart);
        if (!dirDos)
            throw CommandFailure(ResultCode::PathNotFound, "path not found: " + pattern);
        const auto dirHost = dos::toHost(*dirDos);
        if (!dirHost)
            throw CommandFailure(ResultCode::PathNotFound, "path not found: " + pattern);

        // How many trailing components of the directory go into the stored names.
        std::size_t keep = componentCount(*dirDos);
        if (!full) {
            const std::string cur = dos::currentDir();
            const std::size_t curCount = componentCount(cur);
            const bool inside = startsWithIgnoringCase(*dirDos, cur) &&
                                (dirDos->size() == cur.size() || curCount == 0 || dos::separatorAt(*dirDos, cur.size()));
            if (inside)
                keep -= curCount;
        }
        std::vector<std::string> hostParts;
        for (const auto& part : dirHost->relative_path())
            if (!part.empty())
                hostParts.push_back(part.string());
        keep = std::min(keep, hostParts.size());
        std::string prefix;
        for (std::size_t i = hostParts.size() - keep; i < hostParts.size(); ++i)
            prefix += hostParts[i] + "/";

        if (last.empty())
            last = "*.*";
        const auto deliver = [&](Files& files) {
            if (mayRepeat_) {
                // A name selected twice is kept at its first place.
                std::erase_if(files, [this](const SelectedFile& f) { return !seen_.insert(f.name); });
            }
            give(files);
        };
        if (hasWildcards(last)) {
            drain(startWalk(dirHost->string(), std::move(prefix), std::move(last), false), deliver);
            return;
        }
        // A name given in full: found ignoring case like any DOS path.
        const auto host = dos::toHost(*dirDos + (dos::endsWithSeparator(*dirDos) ? "" : "\\") + last);
        if (!host)
            throw CommandFailure(ResultCode::PathNotFound, "path not found: " + pattern);
        Files found;
        std::string hostText = host->string();
        auto subtree = visit(found, hostText, prefix, host->filename().string(), true, true, -1);
        deliver(found);
        if (subtree)
            drain(startWalk(std::move(hostText), std::move(*subtree), "*.*", true), deliver);
    }

private:
    DirNode& startWalk(std::string host, std::string prefix, std::string pattern, bool mustRead) {
        patterns_.push_back(std::move(pattern));
        roots_.push_back(std::make_unique<DirNode>(std::move(host), std::move(prefix), patterns_.back(), mustRead));
        return *roots_.back();
    }

    // Hands out a walk's entries in order: a directory's files up to each subdirectory,
    // then that subdirectory's, as soon as each directory has been listed.
    template <typename Deliver>
    void drain(DirNode& root, Deliver& deliver) {
        struct Place {
            DirNode* node;
            std::size_t fileCount;  // before any were handed out
            std::size_t nextSubdir = 0, nextFile = 0;
        };
        const auto enter = [this](DirNode& node) {
            await(node);
            if (node.error)
                std::rethrow_exception(node.error);
            if (node.chunked) {
                // As for any directory: all of it listed, or its first failure.
                for (auto& [at, chunk] : node.subdirs) {
                    await(*chunk);
                    if (chunk->error)
                        std::rethrow_exception(chunk->error);
                }
            }
            return Place{&node, node.files.size()};
        };
        std::vector<Place> path{enter(root)};
        Files run;
        const auto giveFiles = [&](Place& at, std::size_t end) {
            Files& files = at.node->files;
            if (end == at.nextFile)
                return;
            complete(*at.node, at.nextFile, end);
            if (at.nextFile == 0 && end == at.fileCount) {
                deliver(files);
            } else {
                run.assign(std::make_move_iterator(files.begin() + at.nextFile),
                           std::make_move_iterator(files.begin() + end));
                deliver(run);
            }
            handedOut(end - at.nextFile);
            at.nextFile = end;
        };
        while (!path.empty()) {
            Place& at = path.back();
            DirNode& node = *at.node;
            if (at.nextSubdir == node.subdirs.size()) {
                giveFiles(at, at.fileCount);
                Files().swap(node.files);
                path.pop_back();
                continue;
            }
            auto& [before, subdir] = node.subdirs[at.nextSubdir++];
            giveFiles(at, before);
            path.push_back(enter(*subdir));
        }
    }

    // A listed directory's files carry only their own names until handed out: their paths
    // are made here, in the in-order pass, so that the threads listing ahead hold (and
    // grow their heaps for) no more than the names.
    void complete(DirNode& node, std::size_t first, std::size_t last) const {
        const bool slash = node.host.ends_with('/');
        for (std::size_t i = first; i < last; ++i) {
            SelectedFile& f = node.files[i];
            f.host.reserve(node.host.size() + 1 + f.name.size());
            f.host.append(node.host);
            if (!slash)
                f.host.push_back('/');
            f.host.append(f.name);
            if (sw_.storePaths)
                f.name = joined(node.prefix, f.name);
        }
    }

    // Returns once the directory is listed: by this thread when no worker has taken it,
    // else by the worker, this thread listing other waiting directories meanwhile.
    void await(DirNode& node) {
        if (!node.taken.exchange(true)) {
            list(node);
            return;
        }
        while (!node.done.load(std::memory_order_acquire)) {
            DirNode* other = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (!queue_.empty()) {
                    other = queue_.back();
                    queue_.pop_back();
                }
            }
            if (!other) {
                node.done.wait(false, std::memory_order_acquire);
                return;
            }
            if (!other->taken.exchange(true))
                list(*other);
        }
    }

    // Entries listed and not yet handed out: the in-order pass has taken `n` more.
    void handedOut(std::size_t n) {
        const std::size_t before = ahead_.fetch_sub(n);
        if (before >= kMaxEntriesAhead && before - n < kMaxEntriesAhead) {
            std::lock_guard lock(mutex_);
            queueChanged_.notify_all();
        }
    }

    // A worker: a task of the pool for as long as the walk lasts.
    void work() {
        for (;;) {
            DirNode* node;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                queueChanged_.wait(lock, [&] { return stop_ || (!queue_.empty() && ahead_ < kMaxEntriesAhead); });
                --idle_;
                if (stop_) {
                    if (--threads_ == 0)
                        workersGone_.notify_all();
                    return;
                }
                node = queue_.back();
                queue_.pop_back();
            }
            if (!node->taken.exchange(true))
                list(*node);
        }
    }

    // Subdirectories wait on a stack, the first on top, so the walk goes depth first, in
    // the order they are handed out. A thread is started only once work piles up: a small
    // tree is walked on the calling thread alone, sparing thread starts that cost more
    // than its walk.
    void offer(const std::vector<std::pair<std::size_t, std::unique_ptr<DirNode>>>& subdirs) {
        int start = 0;
        {
            std::lock_guard lock(mutex_);
            for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
                queue_.push_back(it->second.get());
            // One waiting directory is left for the thread that offered it.
            const std::size_t unclaimed = queue_.size() - std::min(queue_.size(), idle_ + 1);
            if (!stop_)
                start = static_cast<int>(std::min(unclaimed, static_cast<std::size_t>(maxWorkers_ - threads_)));
            threads_ += start;
        }
        if (subdirs.size() == 1)
            queueChanged_.notify_one();
        else
            queueChanged_.notify_all();
        if (start == 0)
            return;
        // Handed over outside the lock: a thread start takes long enough to hold up the others.
        for (; start > 0; --start)
            if (!parallel::ThreadPool::shared().tryRun([this] { work(); }))
                break;
        if (start == 0)
            return;
        // No thread for the rest: fewer workers than wished for, and the ones there walk on.
        std::lock_guard lock(mutex_);
        maxWorkers_ = threads_ -= start;
        if (threads_ == 0)
            workersGone_.notify_all();
    }

    // Lists one directory and visits each entry; subdirectories to enter are offered to
    // the other threads. Any failure is kept for the in-order pass to report.
    void list(DirNode& node) {
        try {
            read(node);
        } catch (...) {
            // The subdirectories stay: some may already wait on the stack.
            node.files.clear();
            node.error = std::current_exception();
        }
        ahead_ += node.files.size();
        node.chunkOf.reset();
        node.done.store(true, std::memory_order_release);
        node.done.notify_all();
        if (node.chunked) {
            // Its own chunks first, where no other thread has begun them.
            for (auto& [at, chunk] : node.subdirs)
                if (!chunk->taken.exchange(true))
                    list(*chunk);
        }
    }

    void read(DirNode& node) {
        if (node.chunkOf) {
            visitEntries(node, *node.chunkOf);
            return;
        }
        auto dir = std::make_shared<OpenDir>();
        dir->fd = ::open(node.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir->fd < 0) {
            if (!node.mustRead && (errno == ENOENT || errno == ENOTDIR))
                return;  // the pattern's directory does not exist: nothing matches
            throw unreadableDirectory(node.host);
        }
        alignas(dirent64) char buffer[32768];
        for (;;) {
            const ssize_t got = ::getdents64(dir->fd, buffer, sizeof buffer);
            if (got < 0)
                throw unreadableDirectory(node.host);
            if (got == 0)
                break;
            dir->names.reserve(static_cast<std::size_t>(got));
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
                at += e->d_reclen;
                const std::string_view n = e->d_name;
                if (n != "." && n != "..")
                    dir->names.add(n);
            }
        }
        dir->names.sort();
        const std::size_t count = dir->names.size();
        if (count <= kChunkEntries) {
            node.last = count;
            visitEntries(node, *dir);
            return;
        }
        // A large directory's entries are visited in chunks, by as many threads as are
        // free: one thread's stat calls would hold up the whole walk.
        node.chunked = true;
        for (std::size_t first = 0; first < count; first += kChunkEntries) {
            auto chunk = std::make_unique<DirNode>(node.host, node.prefix, node.pattern, true);
            chunk->chunkOf = dir;
            chunk->first = first;
            chunk->last = std::min(count, first + kChunkEntries);
            node.subdirs.emplace_back(0, std::move(chunk));
        }
        offer(node.subdirs);
    }

    // Visits the node's entries of the listed directory; the subdirectories to enter are
    // offered to the other threads.
    void visitEntries(DirNode& node, const OpenDir& dir) {
        node.files.reserve(node.last - node.first);
        std::string parent = node.host;
        if (!parent.ends_with('/'))
            parent += '/';
        for (std::size_t i = node.first; i < node.last; ++i) {
            const std::string_view name = dir.names[i];
            const bool matched = matchesWildcard(node.pattern, name);
            if (!matched && !sw_.recurse)
                continue;
            auto subtree = visit(node.files, parent, node.prefix, name, false, matched, dir.fd);
            if (subtree) {
                node.subdirs.emplace_back(node.files.size(), std::make_unique<DirNode>(joined(parent, name),
                                                                                       std::move(*subtree), node.pattern, true));
            }
        }
        if (!node.subdirs.empty())
            offer(node.subdirs);
    }

    static CommandFailure unreadableDirectory(const std::string& dir) {
        const int error = errno;  // before the message's allocations
        return CommandFailure(ResultCode::SourceUnreadable, "cannot read directory " + dir + ": " + std::strerror(error));
    }

    // Adds the entry to `out` when it is selected; returns the stored-name prefix of its
    // contents when it is a directory to enter. `dir` is the host path of the directory
    // holding it, ending in "/" (or the entry's full host path when dirFd is -1). dirFd,
    // when given, is the open parent directory: a stat relative to it saves the walk down
    // the whole path for every file; the entry then gets only its own name, which
    // complete() makes into its paths.
    std::optional<std::string> visit(Files& out, const std::string& dir, const std::string& prefix,
                                     std::string_view name, bool named, bool matched, int dirFd) {
        if (!named && !sw_.allFiles && name.starts_with('.'))
            return std::nullopt;
        if (excluded(name, prefix))
            return std::nullopt;
        struct stat st;
        const int rc = dirFd >= 0 ? ::fstatat(dirFd, name.data(), &st, AT_SYMLINK_NOFOLLOW) : ::lstat(dir.c_str(), &st);
        const auto host = [&] { return dirFd >= 0 ? joined(dir, name) : dir; };
        const auto stored = [&] { return joined(prefix, name, 1); };
        if (rc != 0) {
            if (named && (errno == ENOENT || errno == ENOTDIR))
                return std::nullopt;
            const int error = errno;
            throw CommandFailure(ResultCode::SourceUnreadable, "cannot read " + host() + ": " + std::strerror(error));
        }
        if (skip_ && st.st_dev == skip_->device && st.st_ino == skip_->inode)
            return std::nullopt;
        SelectedFile::Kind kind;
        if (S_ISREG(st.st_mode))
            kind = SelectedFile::Kind::File;
        else if (S_ISLNK(st.st_mode))
            kind = SelectedFile::Kind::Link;
        else if (S_ISDIR(st.st_mode))
            kind = SelectedFile::Kind::Directory;
        else
            return std::nullopt;  // sockets, pipes and devices are never archived
        if (matched && (kind != SelectedFile::Kind::Directory || sw_.storePaths)) {
            SelectedFile& f = out.emplace_back();
            f.kind = kind;
            if (dirFd >= 0) {
                f.name = name;  // the in-order pass makes the paths (complete)
            } else {
                f.host = host();
                f.name = sw_.storePaths ? stored() : std::string(name);
            }
            f.mtime = st.st_mtim.tv_sec;
            if (kind == SelectedFile::Kind::File)
                f.size = static_cast<std::uint64_t>(st.st_size);
        }
        if (kind == SelectedFile::Kind::Directory && sw_.recurse)
            return stored() + '/';
        return std::nullopt;
    }

    bool excluded(std::string_view name, const std::string& prefix) const {
        const std::string byPath = excludesByPath_ ? dosForm(joined(prefix, name)) : std::string();
        for (const std::string& x : sw_.excludes)
            if (matchesWildcard(x, dos::hasSeparator(x) ? std::string_view(byPath) : name))
                return true;
        return false;
    }

    const Switches& sw_;
    std::optional<FileIdentity> skip_;
    const bool mayRepeat_;  // several patterns, or bare names without -x
    bool excludesByPath_ = false;
    NameTable seen_;                               // the names selected, when one may come twice
    std::deque<std::string> patterns_;             // of the walks, which point into it
    std::vector<std::unique_ptr<DirNode>> roots_;  // kept until the workers have stopped

    std::mutex mutex_;
    std::condition_variable queueChanged_, workersGone_;
    std::vector<DirNode*> queue_;        // listed by whoever takes a node first
    std::atomic<std::size_t> ahead_{0};  // entries listed, not yet handed out
    int maxWorkers_;
    int threads_ = 0;       // workers running or being handed over
    std::size_t idle_ = 0;  // workers waiting for a directory
    bool stop_ = false;
};

bool namesMayRepeat(const std::vector<std::string>& patterns, const Switches& switches) {
    // With -x each pattern's names are distinct paths; only another pattern or bare
    // names can bring one again.
    return patterns.size() > 1 || !switches.storePaths;
}

}  // namespace

std::vector<SelectedFile> selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                                      const std::optional<FileIdentity>& skip) {
    std::vector<SelectedFile> out;
    Selector selector(switches, skip, namesMayRepeat(patterns, switches));
    for (const std::string& p : patterns)
        selector.addPattern(p, [&out](Files& files) {
            if (out.empty())
                out = std::move(files);
            else
                out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
        });
    return out;
}

std::size_t selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                        const std::optional<FileIdentity>& skip, const std::function<void(SelectedFile&&)>& emit) {
    std::size_t emitted = 0;
    Selector selector(switches, skip, namesMayRepeat(patterns, switches));
    for (const std::string& p : patterns)
        selector.addPattern(p, [&](Files& files) {
            for (SelectedFile& f : files)
                emit(std::move(f));
            emitted += files.size();
        });
    return emitted;
}

}  // namespace unlha::library
