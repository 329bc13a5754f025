#include "unlha/library/file_selection.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_set>

#include "platform/dos_platform.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/wildcard.h"

namespace unlha::library {
namespace {

namespace fs = std::filesystem;

constexpr int kWalkThreads = 8;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Sorts names ignoring case, names differing only in case by their bytes; each name is
// folded once, not in every comparison.
void sortIgnoringCase(std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names) {
        std::string folded = n;
        for (char& c : folded)
            c = upper(c);
        keyed.emplace_back(std::move(folded), std::move(n));
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

bool startsWithIgnoringCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(s[i]) != upper(prefix[i]))
            return false;
    return true;
}

std::size_t componentCount(std::string_view fullDos)
{
    // "C:\" has none, "C:\A\B" two.
    if (fullDos.size() <= 3)
        return 0;
    return static_cast<std::size_t>(std::count(fullDos.begin(), fullDos.end(), '\\'));
}

std::string dosForm(const std::string& stored)
{
    std::string s = stored;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// Subtrees waiting to be walked, taken by a few threads started as needed. Whoever needs a
// subtree's result and finds it not yet taken walks it itself, so a thread never waits
// for work that no one has begun, and a walk of any depth cannot deadlock.
using Sink = std::function<void(SelectedFile&&)>;

class WalkPool {
public:
    struct Task {
        // Fills the result, or hands it to the sink when there is one, or records the error.
        std::function<void(const Sink*)> run;
        std::atomic<bool> taken{false};
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
    };

    explicit WalkPool(int threads) : threads_(threads) {}
    ~WalkPool()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        queueChanged_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }

    void submit(const std::shared_ptr<Task>& task)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(task);
            // A thread is started only once work piles up: a small tree is walked on the
            // calling thread alone, sparing thread starts that cost more than its walk.
            if (static_cast<int>(workers_.size()) < threads_ && queue_.size() > 1)
                workers_.emplace_back([this] { work(); });
        }
        queueChanged_.notify_one();
    }

    // Runs the task here (into the sink) unless a worker has taken it; then waits for it.
    static void finish(Task& task, const Sink* sink)
    {
        if (!task.taken.exchange(true)) {
            task.run(sink);
            return;
        }
        std::unique_lock lock(task.mutex);
        task.doneChanged.wait(lock, [&] { return task.done; });
    }

private:
    void work()
    {
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(mutex_);
                queueChanged_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            if (task->taken.exchange(true))
                continue;
            task->run(nullptr);
            {
                std::lock_guard lock(task->mutex);
                task->done = true;
            }
            task->doneChanged.notify_all();
        }
    }

    int threads_;
    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::deque<std::shared_ptr<Task>> queue_;
    std::vector<std::thread> workers_;
    bool stop_ = false;
};

class Selector {
public:
    Selector(const Switches& sw, const std::optional<FileIdentity>& skip, const Sink& emit)
        : sw_(sw), skip_(skip), emit_(emit) {}

    void addPattern(const std::string& pattern)
    {
        // The directory part and the last component; a root keeps its "\".
        std::string dirPart, last = pattern;
        const std::size_t slash = pattern.rfind('\\');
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
                                (dirDos->size() == cur.size() || curCount == 0 || (*dirDos)[cur.size()] == '\\');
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
        // A name selected twice is kept at its first place.
        const Sink deliver = [this](SelectedFile&& f) {
            if (seen_.insert(f.name).second) {
                ++emitted_;
                emit_(std::move(f));
            }
        };
        Files found;
        if (hasWildcards(last)) {
            walk(found, dirHost->string(), prefix, last, false, &deliver);
        } else {
            // A name given in full: found ignoring case like any DOS path.
            const auto host = dos::toHost(*dirDos + (dirDos->ends_with('\\') ? "" : "\\") + last);
            if (!host)
                throw CommandFailure(ResultCode::PathNotFound, "path not found: " + pattern);
            auto subtree = visit(found, host->string(), prefix, host->filename().string(), true, true, -1);
            for (SelectedFile& f : found)
                deliver(std::move(f));
            if (subtree)
                walk(found, host->string(), subtree->prefix, "*.*", true, &deliver);
        }
    }

    std::size_t emitted() const { return emitted_; }

private:
    using Files = std::vector<SelectedFile>;
    struct Subtree { std::string prefix; };

    // Lists one directory (sorted ignoring case), visits each entry and walks the
    // subdirectories to enter. Subtrees are offered to the pool's threads (a tree walk
    // waits on the file system, not the processor); the results are joined in directory
    // order, so the selection is the same however the work was shared. With a sink the
    // entries go there, in order, as soon as the ones before them are known, not to `out`.
    void walk(Files& out, const std::string& dir, const std::string& prefix, const std::string& pattern, bool mustRead,
              const Sink* sink)
    {
        std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
        if (!d) {
            if (!mustRead && (errno == ENOENT || errno == ENOTDIR))
                return;  // the pattern's directory does not exist: nothing matches
            throw CommandFailure(ResultCode::SourceUnreadable,
                                 "cannot read directory " + dir + ": " + std::strerror(errno));
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* e = ::readdir(d.get())) {
            const std::string_view n = e->d_name;
            if (n != "." && n != "..")
                names.emplace_back(n);
        }
        if (errno != 0)
            throw CommandFailure(ResultCode::SourceUnreadable,
                                 "cannot read directory " + dir + ": " + std::strerror(errno));
        sortIgnoringCase(names);

        // Pieces of the result in order: entries found here, and the subtrees below them.
        // The directory is closed before any subtree is walked here, so deep trees keep
        // only a few descriptors open.
        struct Subwalk {
            std::shared_ptr<WalkPool::Task> task;
            std::shared_ptr<Files> files;
            std::shared_ptr<std::exception_ptr> error;
        };
        std::deque<std::variant<Files, Subwalk>> pieces;  // a deque keeps `current` valid
        pieces.emplace_back(Files{});
        Files* current = &std::get<Files>(pieces.back());
        for (const std::string& name : names) {
            const bool matched = matchesWildcard(pattern, name);
            if (!matched && !sw_.recurse)
                continue;
            std::string host = dir.ends_with('/') ? dir + name : dir + '/' + name;
            auto subtree = visit(*current, host, prefix, name, false, matched, ::dirfd(d.get()));
            if (!subtree)
                continue;
            Subwalk sub{std::make_shared<WalkPool::Task>(), std::make_shared<Files>(),
                        std::make_shared<std::exception_ptr>()};
            // The task owns copies of all it reads: it may outlive this call when a
            // sibling failed.
            sub.task->run = [this, h = std::move(host), p = std::move(subtree->prefix), pat = pattern,
                             files = sub.files, error = sub.error](const Sink* to) {
                try {
                    walk(*files, h, p, pat, true, to);
                } catch (...) {
                    *error = std::current_exception();
                }
            };
            pool_.submit(sub.task);
            pieces.emplace_back(std::move(sub));
            pieces.emplace_back(Files{});
            current = &std::get<Files>(pieces.back());
        }
        d.reset();
        const auto give = [&](Files& files) {
            if (sink) {
                for (SelectedFile& f : files)
                    (*sink)(std::move(f));
            } else {
                out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
            }
        };
        for (auto& piece : pieces) {
            if (auto* files = std::get_if<Files>(&piece)) {
                give(*files);
            } else {
                Subwalk& sub = std::get<Subwalk>(piece);
                WalkPool::finish(*sub.task, sink);
                if (*sub.error)
                    std::rethrow_exception(*sub.error);
                give(*sub.files);
            }
        }
    }

    // Adds the entry to `out` when it is selected; returns where to walk when it is a
    // directory to enter. dirFd, when given, is the open parent directory: a stat
    // relative to it saves the walk down the whole path for every file.
    std::optional<Subtree> visit(Files& out, const std::string& host, const std::string& prefix, const std::string& name,
                                 bool named, bool matched, int dirFd)
    {
        if (!named && !sw_.allFiles && name.starts_with('.'))
            return std::nullopt;
        std::string stored = prefix + name;
        if (excluded(name, stored))
            return std::nullopt;
        struct stat st;
        const int rc = dirFd >= 0 ? ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) : ::lstat(host.c_str(), &st);
        if (rc != 0) {
            if (named && (errno == ENOENT || errno == ENOTDIR))
                return std::nullopt;
            throw CommandFailure(ResultCode::SourceUnreadable,
                                 "cannot read " + host + ": " + std::strerror(errno));
        }
        if (skip_ && st.st_dev == skip_->device && st.st_ino == skip_->inode)
            return std::nullopt;
        SelectedFile f;
        f.host = host;
        f.name = sw_.storePaths ? stored : name;
        f.mtime = st.st_mtim.tv_sec;
        if (S_ISREG(st.st_mode)) {
            f.kind = SelectedFile::Kind::File;
            f.size = static_cast<std::uint64_t>(st.st_size);
        } else if (S_ISLNK(st.st_mode)) {
            f.kind = SelectedFile::Kind::Link;
        } else if (S_ISDIR(st.st_mode)) {
            f.kind = SelectedFile::Kind::Directory;
        } else {
            return std::nullopt;  // sockets, pipes and devices are never archived
        }
        if (matched && (f.kind != SelectedFile::Kind::Directory || sw_.storePaths))
            out.push_back(std::move(f));
        if (S_ISDIR(st.st_mode) && sw_.recurse)
            return Subtree{stored + "/"};
        return std::nullopt;
    }

    bool excluded(const std::string& name, const std::string& stored) const
    {
        for (const std::string& x : sw_.excludes) {
            const bool byPath = x.find('\\') != std::string::npos;
            if (matchesWildcard(x, byPath ? dosForm(stored) : name))
                return true;
        }
        return false;
    }

    const Switches& sw_;
    std::optional<FileIdentity> skip_;
    const Sink& emit_;
    std::size_t emitted_ = 0;
    std::unordered_set<std::string> seen_;
    WalkPool pool_{kWalkThreads - 1};  // last: its threads stop before the rest goes
};

}  // namespace

std::vector<SelectedFile> selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                                      const std::optional<FileIdentity>& skip)
{
    std::vector<SelectedFile> out;
    selectFiles(patterns, switches, skip, [&out](SelectedFile&& f) { out.push_back(std::move(f)); });
    return out;
}

std::size_t selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                        const std::optional<FileIdentity>& skip, const std::function<void(SelectedFile&&)>& emit)
{
    Selector selector(switches, skip, emit);
    for (const std::string& p : patterns)
        selector.addPattern(p);
    return selector.emitted();
}

}  // namespace unlha::library
