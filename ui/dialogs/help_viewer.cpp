#include "ui/dialogs/help_viewer.h"

#include "ui/dialogs/help_file.h"
#include "ui/windows/pictures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("KORBEL ヘルプ");

QString missingFileHtml() {
    QString html = QStringLiteral(
                       "<h2>ヘルプファイルが見つかりません</h2>"
                       "<p>ヘルプファイル %1 が見つかりません。次の場所を探しました:</p><ul>")
                       .arg(QLatin1String(kHelpFileName));
    for (const QString& path : HelpFile_SearchPaths())
        html += QStringLiteral("<li>%1</li>").arg(path.toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

QString unreadableFileHtml(const QString& path) {
    return QStringLiteral("<h2>ヘルプファイルを読み込めません</h2><p>%1 を読み込めませんでした。</p>")
        .arg(path.toHtmlEscaped());
}

QString missingTopicHtml(int contextId) {
    return QStringLiteral(
               "<h2>トピックがありません</h2>"
               "<p>ヘルプファイルにトピック %1 がありません。</p>"
               "<p><a href=\"topic:%2\">目次へ</a></p>")
        .arg(contextId)
        .arg(kHelpContentsTopic);
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window),
      browser_(new QTextBrowser(this)),
      contents_(new QPushButton(QStringLiteral("目次"), this)),
      back_(new QPushButton(QStringLiteral("戻る"), this)) {
    setWindowTitle(kTitle);
    setWindowIcon(win::programIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    browser_->setOpenLinks(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents_);
    buttons->addWidget(back_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(520, 440);
    back_->setEnabled(false);

    connect(contents_, &QPushButton::clicked, this, &HelpViewer::openContents);
    connect(back_, &QPushButton::clicked, this, &HelpViewer::goBack);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() != QLatin1String("topic")) return;
        bool ok = false;
        const int id = url.path().toInt(&ok);
        if (ok) openTopic(id);
    });
}

// Esc closes the viewer, as it closed the platform's help window; it reaches the viewer
// from the page and the buttons, which do not use it.
void HelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpViewer::openContents() { openTopic(kHelpContentsTopic); }

void HelpViewer::openTopic(int contextId) { display(contextId, true); }

void HelpViewer::goBack() {
    if (history_.isEmpty()) return;
    display(history_.takeLast(), false);
}

void HelpViewer::display(int contextId, bool remember) {
    if (remember && current_ >= 0 && current_ != contextId) history_ << current_;
    back_->setEnabled(!history_.isEmpty());

    current_ = -1;
    setWindowTitle(kTitle);
    const QString path = HelpFile_Locate();
    if (path.isEmpty()) {
        browser_->setHtml(missingFileHtml());
        return;
    }
    const auto file = HelpFile::load(path);
    if (!file) {
        browser_->setHtml(unreadableFileHtml(path));
        return;
    }
    const HelpTopic* topic = file->topic(contextId);
    if (!topic) {
        browser_->setHtml(missingTopicHtml(contextId));
        return;
    }
    current_ = contextId;
    setWindowTitle(kTitle + QStringLiteral(" - ") + topic->title);
    browser_->setHtml(file->topicHtml(contextId));
}
