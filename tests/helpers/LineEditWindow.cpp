// Another program with a text field for the typing tests: shows one line edit with the focus,
// says "ready" once it has it, then prints its text as UTF-8 hex after every change ("text
// <hex>"), "return" when Return is pressed and "focus lost" when the field loses the focus.
// Quits when its stdin closes.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("Line edit"));
    edit.resize(600, 40);
    const auto say = [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [&](const QString& text) { say("text " + text.toUtf8().toHex()); });
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { say("return"); });
    bool ready = false;
    QObject::connect(&app, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        if (now == &edit && !ready) {
            ready = true;
            say("ready");
        } else if (now != &edit && ready) {
            say("focus lost");
        }
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
    });
    return app.exec();
}
