#include "engine/batch/terminal_progress.h"

#include <QList>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kDefaultColumns = 80;

int terminalColumns() {
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

// Columns a character takes on a terminal: two for the East Asian wide and full-width
// ranges (kanji, kana, full-width forms), none for combining marks, one otherwise.
// Half-width katakana (U+FF61..U+FF9F) take one.
int columnsOf(char32_t c) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x3099 && c <= 0x309A))
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// text when it fits in columns, else its longest start that fits with "…" after it.
QString fitted(const QString& text, int columns) {
    const QList<uint> chars = text.toUcs4();
    int width = 0;
    for (const uint c : chars)
        width += columnsOf(c);
    if (width <= columns)
        return text;
    QString cut;
    width = 0;
    for (const uint c : chars) {
        if (width + columnsOf(c) > columns - 1)
            break;
        width += columnsOf(c);
        cut += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return cut + QStringLiteral("…");
}

void write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::show(int done, int all, const QString& name, int percent) {
    if (!terminal_)
        return;
    const QString counts = QStringLiteral("[%1/%2 done] ").arg(done).arg(all);
    const QString tail = QStringLiteral(" %1%").arg(percent, 3);
    // The last column stays free: a line that fills it wraps on some terminals.
    const int room = terminalColumns() - 1 - int(counts.size() + tail.size());
    const QString text = counts + (room > 0 ? fitted(name, room) : QString()) + tail;
    if (text == shown_)
        return;
    write(u'\r' + text + QStringLiteral("\x1b[K"));
    shown_ = text;
}

void TerminalProgress::clear() {
    if (shown_.isEmpty())
        return;
    write(QStringLiteral("\r\x1b[K"));
    shown_.clear();
}
