#include "engine/batch/console_window.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> cancelRequested{false};

void onSignal(int) { cancelRequested = true; }

void writeLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void ConsoleLog::append(const QString& text)
{
    lines_.push_back(text);
    writeLine(stdout, text);
}

ConsoleJobList::ConsoleJobList(const QStringList& entries)
    : entries_(entries), selected_(entries.size(), false)
{
}

void ConsoleJobList::remove(int index)
{
    entries_.removeAt(index);
    selected_.erase(selected_.begin() + index);
}

ConsoleWindow::ConsoleWindow(const QStringList& entries, const QString& output)
    : jobs_(entries), output_(output)
{
}

// A first SIGINT or SIGTERM asks the run to stop after the directory in progress; a
// second one ends the program at once.
void ConsoleWindow::lockWindow()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ConsoleWindow::unlockWindow()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool ConsoleWindow::cancelFlag() const { return cancelRequested; }

void ConsoleWindow::setCancelFlag(bool on) { cancelRequested = on; }

void ConsoleWindow::inform(const QString& text) { writeLine(stderr, text); }
