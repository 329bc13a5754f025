// How the windows ask and tell the user: message boxes titled "KORBEL" and the
// platform's open and save file dialogs. Everything goes through one Prompter, so tests
// install their own (setPrompter) and answer without a display.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest {
    QString proposedName;  // DOS path or name; "" = none
    QString defaultExt;    // with the dot: ".VLM"
    QString win16Filter;   // "Description|pattern|..."
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A question with Yes and No buttons; true for Yes.
    virtual bool ask(QWidget* owner, const QString& text) = 0;
    // A message with an OK button.
    virtual void inform(QWidget* owner, const QString& text) = 0;
    // The chosen file as a DOS path, or "" when the user cancelled.
    virtual QString openFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual QString saveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
};

inline constexpr char kMessageTitle[] = "KORBEL";

// The prompter in use: the Qt one unless a test has set another (nullptr: back to Qt's).
Prompter& prompter();
void setPrompter(Prompter* replacement);
