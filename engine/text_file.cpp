#include "engine/text_file.h"
#include "engine/dos_text.h"

#include <QFile>

#include "platform/dos_platform.h"

std::optional<QStringList> TextFile_ReadLines(const QString& dosPath, qint64 maxBytes) {
    const auto bytes = dos::readFile(Dos_FromText(dosPath), static_cast<std::size_t>(maxBytes));
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromStdString(dos::decodeText(*bytes));
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString TextFile_Join(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool TextFile_Write(const QString& dosPath, const QStringList& lines) {
    const auto host = dos::toHost(Dos_FromText(dosPath));
    if (!host)
        return false;
    const QString hostText = QString::fromStdString(host->string());
    if (QFile::exists(hostText)) {
        constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(QFile::permissions(hostText) & anyWrite))
            return false;
    }
    return dos::writeFileAtomic(Dos_FromText(dosPath), TextFile_Join(lines).toStdString());
}
