#include "ui/main/qt_japanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace {

struct Text {
    const char* context;
    const char* source;
    const char* japanese;
};

// Texts of the message boxes and dialogs the tool shows that qt_ja does not translate.
constexpr Text kFallback[] = {
    {"QPlatformTheme", "&OK", "OK"},
    {"QPlatformTheme", "&Cancel", "キャンセル(&C)"},
    {"QFileDialog", "Computer", "コンピュータ"},
};

class FallbackTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        return QtJapanese_Fallback(context, sourceText);
    }
};

}  // namespace

QString QtJapanese_Fallback(const char* context, const char* sourceText) {
    if (!context || !sourceText)
        return {};
    for (const Text& t : kFallback)
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.japanese);
    return {};
}

bool QtJapanese_Install() {
    QCoreApplication* app = QCoreApplication::instance();
    // The translator installed last is asked first: Qt's, then ours for what it lacks.
    app->installTranslator(new FallbackTranslator(app));
    auto* qt = new QTranslator(app);
    if (!qt->load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    app->installTranslator(qt);
    return true;
}
