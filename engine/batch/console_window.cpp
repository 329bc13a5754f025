#include "engine/batch/console_window.h"

#include "engine/path_helpers.h"
#include "engine/visible_text.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> cancelRequested{false};

void onSignal(int) { cancelRequested = true; }

void writeLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void ConsoleLog::append(const QString& text) {
    lines_.push_back(text);
    progress_.clear();
    writeLine(stdout, text);
}

ConsoleJobList::ConsoleJobList(const QStringList& entries)
    : entries_(entries), selected_(entries.size(), false) {
}

void ConsoleJobList::remove(int index) {
    entries_.removeAt(index);
    selected_.erase(selected_.begin() + index);
}

ConsoleWindow::ConsoleWindow(const QStringList& entries, const QString& output)
    : jobs_(entries), log_(progress_), output_(output) {
}

// A first SIGINT or SIGTERM asks the run to stop after the directory in progress; a
// second one ends the program at once.
void ConsoleWindow::lockWindow() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ConsoleWindow::unlockWindow() {
    progress_.clear();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool ConsoleWindow::cancelFlag() const { return cancelRequested; }

void ConsoleWindow::setCancelFlag(bool on) { cancelRequested = on; }

void ConsoleWindow::inform(const QString& text) {
    progress_.clear();
    writeLine(stderr, text);
}

void ConsoleWindow::progress(const BatchProgress& p) {
    const int percent = p.bytesTotal == 0 ? 0 : int(p.bytesDone * 100 / p.bytesTotal);
    progress_.show(p.dirIndex, p.dirCount, Text_Visible(Path_LastName(jobs_.entry(p.dirIndex))), percent);
}
