// Our small help viewer: one window showing one topic of KORBEL.HLP at a time, with
// links between topics, a contents button and a back button. The file is looked up
// again at every open, so a help file installed while the program runs is found.
// When there is no help file, or the topic is not in it, the viewer says so itself.
#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    void openContents();
    void openTopic(int contextId);

    // The topic shown, or -1 while the viewer shows one of its own messages.
    int currentTopic() const { return current_; }
    QTextBrowser* browser() const { return browser_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(int contextId, bool remember);
    void goBack();

    QTextBrowser* browser_;
    QPushButton* contents_;
    QPushButton* back_;
    QList<int> history_;
    int current_ = -1;
};
