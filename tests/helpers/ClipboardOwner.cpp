// Owns the X11 clipboard for a test: puts the content given as "type=value" arguments on it
// ("type<path" offers the bytes of a file), says "owned" on stdout, and serves it until its
// stdin closes.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    auto* content = new QMimeData;
    for (const QString& argument : app.arguments().mid(1)) {
        const qsizetype equals = argument.indexOf(u'=');
        const qsizetype from = argument.indexOf(u'<');
        if (equals > 0) {
            content->setData(argument.left(equals), argument.mid(equals + 1).toUtf8());
        } else if (from > 0) {
            QFile file(argument.mid(from + 1));
            if (!file.open(QIODevice::ReadOnly)) return 1;
            content->setData(argument.left(from), file.readAll());
        }
    }
    QGuiApplication::clipboard()->setMimeData(content);
    std::printf("owned\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
    });
    return app.exec();
}
