// SIGTERM, SIGINT and SIGHUP as close requests of the main window, so that a logout or
// Ctrl+C in the terminal saves the settings like the Exit command. The signal handler
// only writes a byte to a pipe; a socket notifier turns it into a call on the UI thread.
#pragma once

#include <functional>

class QObject;

// Installs the handlers once; onSignal runs on the UI thread, in context's lifetime.
void CloseSignals_Watch(QObject* context, std::function<void()> onSignal);
