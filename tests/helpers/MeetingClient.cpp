// A Qt-built video client's meeting window, for the tests that read and press a call through
// the accessibility bus: titled "Zoom Meeting", with the client's meeting buttons under the
// names it gives them (microphone and camera buttons renamed as they flip), the participants
// button, and End, whose confirmation's "Leave meeting" ends the program. Each press is told on
// standard output, one line each, for the test to follow.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void tell(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zoom"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zoom Meeting"));
    auto* bar = new QHBoxLayout(&window);

    auto* audio = new QPushButton(QStringLiteral("Mute"), &window);
    audio->setAccessibleName(QStringLiteral("Mute my audio"));
    QObject::connect(audio, &QPushButton::clicked, [audio] {
        const bool muting = audio->accessibleName() == QLatin1String("Mute my audio");
        audio->setAccessibleName(muting ? QStringLiteral("Unmute my audio") : QStringLiteral("Mute my audio"));
        tell(muting ? "audio muted" : "audio live");
    });
    auto* video = new QPushButton(QStringLiteral("Video"), &window);
    video->setAccessibleName(QStringLiteral("Start video"));
    QObject::connect(video, &QPushButton::clicked, [video] {
        const bool starting = video->accessibleName() == QLatin1String("Start video");
        video->setAccessibleName(starting ? QStringLiteral("Stop video") : QStringLiteral("Start video"));
        tell(starting ? "video on" : "video off");
    });
    auto* share = new QPushButton(QStringLiteral("Share"), &window);
    share->setAccessibleName(QStringLiteral("Share"));
    QObject::connect(share, &QPushButton::clicked, [] { tell("share"); });
    auto* participants = new QPushButton(QStringLiteral("Participants"), &window);
    participants->setAccessibleName(QStringLiteral("Open participants panel, 3 participants"));
    auto* end = new QPushButton(QStringLiteral("End"), &window);
    end->setAccessibleName(QStringLiteral("End"));
    for (QPushButton* button : {audio, video, share, participants, end}) bar->addWidget(button);

    // End asks first, in a window of its own that comes to the front.
    QDialog confirmation(&window);
    confirmation.setWindowTitle(QStringLiteral("End meeting"));
    auto* column = new QVBoxLayout(&confirmation);
    auto* leave = new QPushButton(QStringLiteral("Leave meeting"), &confirmation);
    leave->setAccessibleName(QStringLiteral("Leave meeting"));
    column->addWidget(leave);
    QObject::connect(end, &QPushButton::clicked, [&confirmation] {
        tell("end asked");
        confirmation.show();
        confirmation.activateWindow();
    });
    QObject::connect(leave, &QPushButton::clicked, [] {
        tell("left");
        QApplication::quit();
    });

    window.resize(640, 120);
    window.show();
    tell("ready");
    return QApplication::exec();
}
