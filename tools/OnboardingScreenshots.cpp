// Photographs the welcome window in its states and checks each picture.
//
//   onboarding_screenshots OUTPUT_PREFIX
//
// Run it on a private X display (tools/screenshots.sh does). It opens the window on a
// throw-away settings file and saves OUTPUT_PREFIX-<state>.png for: the welcome step empty and
// with a valid address typed, the tour's first beat and a later one, the accessibility step
// before and after the grant, and the last step with Full Disk Access waiting for the finish.
// The texts name the notch where the island hangs from one: a simulated notch
// (LUMEVA_SIMULATED_NOTCH) stands for one, else the island floats. Checks, read from the pixels:
// the window is 440 × 512 at its place; the card is dark; the state's title text is legible; its
// main button is filled with the accent where the state has one; the welcome card names the
// product and teaches the click; the tour's first beat names the notch or the island. Each state
// prints "ok" or "mismatch", and the program exits with 1 after any mismatch.

#include "core/AppModel.h"
#include "core/DemoDirector.h"
#include "foundation/Scheduler.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingScreens.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/DesktopPermissions.h"
#include "platform/fakes/FakeDesktopPermissions.h"
#include "sensing/PermissionsService.h"
#include "shell/kit/IslandTheme.h"
#include "shell/stage/IslandPanelController.h"

#include "ScreenshotPixels.h"
#include "ScreenshotReport.h"
#include "ScreenshotSandbox.h"
#include "ScreenshotText.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QImage photograph(const QWidget& window)
{
    const QImage whole = window.screen()->grabWindow(0).toImage();
    return whole.copy(QRect(window.mapToGlobal(QPoint(0, 0)), window.size())).convertToFormat(QImage::Format_RGB32);
}

// The mean brightness (0 to 255) of `area`.
double brightness(const QImage& shot, const QRect& area)
{
    double sum = 0;
    int n = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            sum += qGray(shot.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

struct Expectation {
    QRect titleArea;  // in the window
    QString title;
    QFont titleFont;
    QColor titleColour;
    std::optional<QRect> accentButton;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: onboarding_screenshots OUTPUT_PREFIX" << Qt::endl;
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    ScreenshotSandbox sandbox;
    sandbox.settings.setWebServiceBaseURL(QString());
    FakeDesktopPermissions permissions;
    RealScheduler scheduler;
    sandbox.platform.services.permissions = &permissions;
    AppModel model(sandbox.settings, scheduler, sandbox.platform);
    // No island of its own places itself here: the model hears where it would hang.
    const bool notched = IslandPanelController::simulatedNotchFromEnvironment().has_value();
    model.setUsesNotchAttachedShape(notched);
    OnboardingWindowController controller(model);
    ScreenshotReport report;

    const auto shoot = [&](const QString& name, const Expectation& expected) {
        wait(1500);
        QWidget* window = controller.window();
        const QImage shot = photograph(*window);
        shot.save(QStringLiteral("%1-%2.png").arg(prefix, name));
        report.state(name, [&]() -> QString {
            if (window->size() != QSize(440, 512))
                return QStringLiteral("the window is %1 × %2").arg(window->width()).arg(window->height());
            const QRect screen = window->screen()->geometry();
            if (screen.size() == QSize(1512, 982) && window->pos() != QPoint(536, 310))
                return QStringLiteral("the window is at %1, %2").arg(window->x()).arg(window->y());
            if (brightness(shot, QRect(20, 300, 400, 40)) > 60) return QStringLiteral("the card is not dark");
            if (!textShows(shot, expected.titleArea, expected.title, expected.titleFont, expected.titleColour))
                return QStringLiteral("\"%1\" is not legible").arg(expected.title);
            if (expected.accentButton && countNear(shot, *expected.accentButton, IslandTheme::accent(), 40) < 800)
                return QStringLiteral("the main button is not lit in the accent");
            return QString();
        }());
    };
    const QFont bold22 = OnboardingLook::font(22, QFont::Bold);

    controller.present(OnboardingStep::welcome);
    shoot(QStringLiteral("welcome"), {QRect(100, 124, 240, 44), QStringLiteral("Lumeva"),
                                      OnboardingLook::font(29, QFont::Bold), Qt::white, std::nullopt});
    // The welcome card teaches the keys the app answers to, as a PC keyboard names them.
    report.state(QStringLiteral("welcome-keys"), [&]() -> QString {
        const QImage shot = photograph(*controller.window());
        const QRect hints(0, 250, 440, 150);
        for (const QString& keys : {QStringLiteral("Ctrl+Alt"), QStringLiteral("Alt+Super+M")}) {
            if (!textShows(shot, hints, keys, OnboardingLook::font(11, QFont::DemiBold), IslandTheme::white(0.9)))
                return QStringLiteral("\"%1\" is not legible").arg(keys);
        }
        if (textShows(shot, hints, QStringLiteral("Alt+Super hold"), OnboardingLook::font(11, QFont::DemiBold),
                      IslandTheme::white(0.9)))
            return QStringLiteral("the tray is taught as \"Alt+Super hold\"");
        return QString();
    }());
    // The product's name under its title, and the click that opens the island with any mouse.
    report.state(QStringLiteral("welcome-texts"), [&]() -> QString {
        const QImage shot = photograph(*controller.window());
        if (!textShows(shot, QRect(100, 160, 240, 26), WelcomeScreen::subtitle(),
                       OnboardingLook::font(12.5, QFont::Medium), IslandTheme::secondaryText()))
            return QStringLiteral("\"%1\" is not legible").arg(WelcomeScreen::subtitle());
        const WelcomeScreen::Hint click = WelcomeScreen::hints(notched).front();
        if (!textShows(shot, QRect(28, 290, 110, 24), click.title, OnboardingLook::font(11.5, QFont::DemiBold),
                       IslandTheme::white(0.9)))
            return QStringLiteral("\"%1\" is not legible").arg(click.title);
        return QString();
    }());
    auto* welcome = qobject_cast<WelcomeScreen*>(controller.view()->screen());
    welcome->emailField().setText(QStringLiteral("ada@example.org"));
    shoot(QStringLiteral("welcome-valid"), {QRect(100, 124, 240, 44), QStringLiteral("Lumeva"),
                                            OnboardingLook::font(29, QFont::Bold), Qt::white, QRect(28, 446, 384, 36)});

    controller.apply(OnboardingCommand::show(OnboardingStep::demo));
    wait(600);
    shoot(QStringLiteral("demo-first"),
          {QRect(40, 150, 360, 200),
           notched ? QStringLiteral("This is your notch") : QStringLiteral("This is your island"), bold22, Qt::white,
           QRect(128, 446, 284, 36)});
    model.demo().show(4);
    wait(2200);
    shoot(QStringLiteral("demo-beat"), {QRect(40, 150, 360, 200), QStringLiteral("Your clipboard, kept"), bold22,
                                        Qt::white, QRect(128, 446, 284, 36)});

    permissions.report(false, DesktopPermissions::Microphone::unknown, false);
    controller.apply(OnboardingCommand::show(OnboardingStep::accessibility));
    shoot(QStringLiteral("accessibility"),
          {QRect(26, 413, 388, 44), QStringLiteral("Grant Accessibility"), OnboardingLook::font(14, QFont::DemiBold),
           Qt::white, QRect(26, 413, 388, 36)});
    permissions.report(true, DesktopPermissions::Microphone::unknown, false);
    // Entered again after the grant, so the step does not move on by itself.
    controller.apply(OnboardingCommand::show(OnboardingStep::calendar));
    controller.apply(OnboardingCommand::show(OnboardingStep::accessibility));
    shoot(QStringLiteral("accessibility-granted"),
          {QRect(100, 405, 240, 36), QStringLiteral("Accessibility granted"), OnboardingLook::font(13, QFont::DemiBold),
           OnboardingLook::green(), std::nullopt});

    controller.apply(OnboardingCommand::show(OnboardingStep::unlocks));
    controller.permissions().setFullDiskAwaitingRelaunch(true);
    shoot(QStringLiteral("unlocks-on-finish"),
          {QRect(40, 38, 360, 40), QStringLiteral("What Lumeva asks for"), bold22, Qt::white, QRect(26, 446, 388, 36)});
    controller.permissions().setFullDiskAwaitingRelaunch(false);
    // "Grant" pressed for the microphone: its row says what to do; Full Disk Access and Contacts
    // say what does their job here.
    if (auto* unlocks = qobject_cast<UnlocksScreen*>(controller.view()->screen())) {
        if (OnboardingWideButton* grant = unlocks->grantButton(PermissionsService::Kind::microphone)) grant->click();
    }
    shoot(QStringLiteral("unlocks-asked"),
          {QRect(40, 38, 360, 40), QStringLiteral("What Lumeva asks for"), bold22, Qt::white, QRect(26, 446, 388, 36)});
    controller.window()->close();
    return report.exitCode();
}
