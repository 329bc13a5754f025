// The help file KORBEL.HLP: our own plain-text format, read into topics keyed by their
// help context numbers.
//
// Format (UTF-8; a file that is not valid UTF-8 is read as CP932):
//   - a line "@<number> <title>" starts a topic; the topic's text runs to the next "@" line;
//   - topic 0 is the contents, opened by the Help command;
//   - lines starting with "#" are comments (also before the first topic);
//   - an empty line separates paragraphs; other line breaks are kept;
//   - "{{<number>}}" in the text is a link to that topic, shown as its title.
#pragma once

#include <QMap>
#include <QString>
#include <optional>

inline constexpr char kHelpFileName[] = "KORBEL.HLP";
inline constexpr int kHelpContentsTopic = 0;

struct HelpTopic {
    QString title;
    QString body;  // the raw text lines, joined with "\n"
};

class HelpFile {
public:
    // nullopt when the file cannot be read.
    static std::optional<HelpFile> load(const QString& hostPath);
    static HelpFile parse(const QString& text);

    const HelpTopic* topic(int contextId) const;
    // The topic as HTML for the viewer: paragraphs, kept line breaks, links "topic:<n>".
    QString topicHtml(int contextId) const;
    QList<int> topicIds() const { return topics_.keys(); }

private:
    QMap<int, HelpTopic> topics_;
};

// Where the help file is looked up, in this order: the platform directory, the
// directory of the program, the system directory. Host paths of the three candidates.
QStringList HelpFile_SearchPaths();
// The first candidate that is a readable file, or "" when there is none.
QString HelpFile_Locate();
