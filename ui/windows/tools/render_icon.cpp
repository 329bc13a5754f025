// Renders the program icon (our drawing of the white cabinet) as PNG files for the
// desktop menu: render_icon <output dir> <size>... writes <dir>/<size>/velmora.png.
#include <QDir>
#include <QGuiApplication>

#include "ui/windows/pictures.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || !out.mkpath(QString::number(size)))
            return 1;
        const QString file = out.filePath(QStringLiteral("%1/velmora.png").arg(size));
        if (!win::drawPictureImage(win::Picture::ProgramIcon, size).save(file, "PNG"))
            return 1;
    }
    return 0;
}
