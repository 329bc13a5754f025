#include "ui/dialogs/help_file.h"

#include "platform/dos_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A help file is a few kilobytes; anything this large is not one of ours.
constexpr qint64 kMaxHelpBytes = 4 << 20;

QString linkHtml(const QMap<int, HelpTopic>& topics, int id) {
    const auto it = topics.constFind(id);
    const QString text = it != topics.cend() ? it->title : QString::number(id);
    return QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(id).arg(text.toHtmlEscaped());
}

}  // namespace

std::optional<HelpFile> HelpFile::load(const QString& hostPath) {
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHelpBytes) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::string text = dos::decodeText(std::string_view(bytes.constData(), bytes.size()));
    return parse(QString::fromStdString(text));
}

HelpFile HelpFile::parse(const QString& text) {
    static const QRegularExpression heading(QStringLiteral("^@(\\d+)\\s*(.*)$"));
    HelpFile file;
    HelpTopic* current = nullptr;
    QStringList lines;
    auto finish = [&] {
        if (!current) return;
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
        current->body = lines.join(QLatin1Char('\n'));
        lines.clear();
    };
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1Char('#'))) continue;
        const auto m = heading.match(line);
        if (m.hasMatch()) {
            finish();
            bool ok = false;
            const int id = m.captured(1).toInt(&ok);
            // An unreadable number starts a topic nobody can open; its text is dropped.
            current = ok ? &file.topics_[id] : nullptr;
            if (current) current->title = m.captured(2).trimmed();
            continue;
        }
        if (current) lines << line;
    }
    finish();
    return file;
}

const HelpTopic* HelpFile::topic(int contextId) const {
    const auto it = topics_.constFind(contextId);
    return it != topics_.cend() ? &*it : nullptr;
}

QString HelpFile::topicHtml(int contextId) const {
    const HelpTopic* t = topic(contextId);
    if (!t) return {};
    static const QRegularExpression link(QStringLiteral("\\{\\{(\\d+)\\}\\}"));
    QString html = QStringLiteral("<h2>%1</h2>").arg(t->title.toHtmlEscaped());
    const QStringList paragraphs =
        t->body.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts);
    for (const QString& paragraph : paragraphs) {
        QString out;
        qsizetype pos = 0;
        for (auto it = link.globalMatch(paragraph); it.hasNext();) {
            const auto m = it.next();
            out += paragraph.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
            out += linkHtml(topics_, m.captured(1).toInt());
            pos = m.capturedEnd();
        }
        out += paragraph.mid(pos).toHtmlEscaped();
        out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += QStringLiteral("<p>%1</p>").arg(out);
    }
    return html;
}

QStringList HelpFile_SearchPaths() {
    QStringList paths;
    paths << QDir(QString::fromStdString(dos::platformDir().string())).filePath(kHelpFileName);
    paths << QDir(QCoreApplication::applicationDirPath()).filePath(kHelpFileName);
    if (const auto sys = dos::toHost(dos::systemDirectory()))
        paths << QDir(QString::fromStdString(sys->string())).filePath(kHelpFileName);
    return paths;
}

QString HelpFile_Locate() {
    for (const QString& path : HelpFile_SearchPaths()) {
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable()) return path;
    }
    return {};
}
