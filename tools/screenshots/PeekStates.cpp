#include "IslandRoom.h"

#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DeviceConnectionSnapshot.h"
#include "sensing/MediaKeyInterceptor.h"
#include "shell/island/CompactFlanks.h"
#include "shell/peek/SmoothSystemSlider.h"
#include "shell/peek/SystemHUDPeekView.h"
#include "tray/AirDropService.h"

#include "ScreenshotPixels.h"

#include <QUrl>
#include <QUuid>

namespace screenshots {

namespace {

int lightIn(const QImage& shot, const QRect& area)
{
    return countPixels(shot, area, [](QRgb p) { return lightness(p) > 90; });
}

class PeekStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        using Kind = MediaKeyHUDKind;
        return {
            {"volume-peek", key(Kind::volume, 0.62, false), IslandPresentation::peek(IslandActivity::volume)},
            {"volume-40", key(Kind::volume, 0.4, false), IslandPresentation::peek(IslandActivity::volume),
             sliderAt(0.4)},
            {"volume-muted", key(Kind::volume, 0, false), IslandPresentation::peek(IslandActivity::volume),
             sliderAt(0)},
            {"volume-limit", key(Kind::volume, 1, true), IslandPresentation::peek(IslandActivity::volume), sliderAt(1)},
            {"brightness", key(Kind::brightness, 0.7, false), IslandPresentation::peek(IslandActivity::brightness),
             sliderAt(0.7)},
            {"battery-charging-low", battery(0.15, "bolt.fill"), IslandPresentation::peek(IslandActivity::battery),
             hudShows(false)},
            {"battery-charging", battery(0.62, "bolt.fill"), IslandPresentation::peek(IslandActivity::battery),
             hudShows(false)},
            {"battery-full", battery(1.0, "battery.75percent"), IslandPresentation::peek(IslandActivity::battery),
             hudShows(false)},
            {"device-connected", device("Studio Buds", true, "airpodspro"),
             IslandPresentation::peek(IslandActivity::connectivity), hudShows(true)},
            {"device-disconnected", device("Desk Keyboard", false, "keyboard"),
             IslandPresentation::peek(IslandActivity::connectivity), hudShows(false)},
            {"airdrop-sending", airDrop(AirDropPhase::sending()), IslandPresentation::peek(IslandActivity::airdrop),
             hudShows(false)},
            {"airdrop-complete-peek", airDrop(AirDropPhase::completed()),
             IslandPresentation::peek(IslandActivity::airdrop), hudShows(false)},
            {"airdrop-failed-peek", airDrop(AirDropPhase::failed("Pixel 7 went out of reach.")),
             IslandPresentation::peek(IslandActivity::airdrop), hudShows(false)},
            {"focus", [this] { focus(); }, IslandPresentation::peek(IslandActivity::focus), hudShows(false)},
            {"media", [this] { playMedia(); }, IslandPresentation::peek(IslandActivity::media), hudShows(false)},
            {"message", [this] { receiveMessage(); }, IslandPresentation::peek(IslandActivity::notification),
             cardShows},
            {"calendar-peek",
             transient({.kind = IslandActivity::calendar,
                        .title = "Design review",
                        .subtitle = "In 5 minutes · Room 4",
                        .value = 0.5,
                        .symbol = "clock.fill",
                        .force = true,
                        .duration = 30}),
             IslandPresentation::peek(IslandActivity::calendar), cardShows},
            {"standard-peek",
             transient({.kind = IslandActivity::transcribe,
                        .title = "Transcribe",
                        .subtitle = "Listening",
                        .value = 0.125,
                        .symbol = "mic.fill",
                        .force = true,
                        .duration = 30}),
             IslandPresentation::peek(IslandActivity::transcribe), cardShows},
        };
    }

private:
    // The peek beside the notch: both sides of the notch show something (the right one may be
    // an empty bar), and the strip too when `strip`.
    ContentCheck hudShows(bool strip, bool rightLit = true) const;
    // The level bar lit along `level` of its length, within two pixels.
    ContentCheck sliderAt(double level) const;

    // A media key pressed with the pointer away, the level then at `level`.
    std::function<void()> key(MediaKeyHUDKind kind, double level, bool atLimit) const
    {
        return [=, this] {
            pointAway();
            model.handleMediaKeyChange(kind, level, atLimit);
        };
    }
    std::function<void()> transient(const TransientRequest& request) const
    {
        return [=, this] { model.presentTransient(request); };
    }
    std::function<void()> battery(double level, const char* symbol) const
    {
        return transient({.kind = IslandActivity::battery,
                          .title = "Power connected",
                          .subtitle = "Charging",
                          .value = level,
                          .symbol = symbol,
                          .force = true,
                          .duration = 30});
    }
    std::function<void()> device(const char* name, bool connected, const char* symbol) const
    {
        return [=, this] {
            model.handleDeviceConnection({QString::fromUtf8(name), connected, QString::fromUtf8(symbol)});
            wait(1200);  // the earbuds' levels come a second after they connect
        };
    }
    std::function<void()> airDrop(AirDropPhase phase) const
    {
        const QList<QUrl> sharedFiles{QUrl::fromLocalFile(dir.filePath("Quarterly Brief.pdf"))};
        return [=, this] { model.showAirDropHUD({phase, sharedFiles}); };
    }
    void focus() const;
    void playMedia() const;
    void receiveMessage() const;
};

ContentCheck PeekStates::hudShows(bool strip, bool rightLit) const
{
    return [=, this](const QImage& shot) {
        SystemHUDPeekView* hud = island.panel().findChild<SystemHUDPeekView*>();
        if (!hud) return QStringLiteral("no peek beside the notch");
        const QRect left = onScreen(hud->flanks()->leftSide());
        const QRect right = onScreen(hud->flanks()->rightSide());
        if (lightIn(shot, left) < 12 || (rightLit && lightIn(shot, right) < 6)) {
            return QStringLiteral("the sides at %1 and %2 show %3 and %4 light pixels")
                .arg(describe(left), describe(right))
                .arg(lightIn(shot, left))
                .arg(lightIn(shot, right));
        }
        if (strip) {
            const QRect frame = onScreen(hud->strip());
            if (frame.height() != 32 || lightIn(shot, frame) < 40)
                return QStringLiteral("the strip at %1 is empty").arg(describe(frame));
        }
        return QString();
    };
}

ContentCheck PeekStates::sliderAt(double level) const
{
    return [=, this](const QImage& shot) {
        QString wrong = hudShows(false, false)(shot);
        if (!wrong.isEmpty()) return wrong;
        const QRect bar = onScreen(island.panel().findChild<SmoothSystemSlider*>());
        if (bar.isEmpty()) return QStringLiteral("no level bar");
        const int lit = countPixels(shot, QRect(bar.left() - 6, bar.center().y(), bar.width() + 12, 1),
                                    [](QRgb p) { return lightness(p) > 110; });
        if (std::abs(lit - level * bar.width()) > 2)
            return QStringLiteral("the bar at %1 is lit along %2 pixels, not %3")
                .arg(describe(bar))
                .arg(lit)
                .arg(level * bar.width());
        return QString();
    };
}

void PeekStates::focus() const
{
    model.services().focusTimer().start(25);
    model.presentTransient({.kind = IslandActivity::focus,
                            .title = "Focus Timer",
                            .subtitle = "In progress",
                            .symbol = "timer",
                            .force = true,
                            .duration = 30});
}

void PeekStates::playMedia() const
{
    MediaState playing;
    playing.title = "Harbour Lights";
    playing.artist = "The Quiet Coast";
    playing.duration = 214;
    playing.playbackRate = 1;
    model.services().media().setState(playing);
    model.presentTransient({.kind = IslandActivity::media,
                            .title = playing.title,
                            .subtitle = playing.artist,
                            .value = 0.3,
                            .symbol = "play.fill",
                            .force = true,
                            .duration = 30});
}

void PeekStates::receiveMessage() const
{
    IslandNotification message;
    message.id = QUuid::createUuid();
    message.appName = "Messages";
    message.sender = "Maya Lindqvist";
    message.message =
        "Running ten minutes late, start without me and I will catch up on the notes "
        "as soon as I am in the room.";
    message.receivedAt = QDateTime::currentDateTime();
    message.receivedAtContinuous = scheduler.now();
    model.services().inbox().insert(message);
    model.presentTransient({.kind = IslandActivity::notification,
                            .title = message.sender,
                            .subtitle = message.message,
                            .symbol = "bubble.left.fill",
                            .force = true,
                            .duration = 30});
}

}  // namespace

std::unique_ptr<IslandRoom> peekStates(const IslandRig& rig) { return std::make_unique<PeekStates>(rig); }

}  // namespace screenshots
