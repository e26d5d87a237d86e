#include "IslandRoom.h"

#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "shell/island/ExpandedMoreMenu.h"
#include "shell/kit/IslandTheme.h"
#include "shell/media/HomeActivityView.h"

#include "ScreenshotPixels.h"

#include <QApplication>
#include <QMenu>

namespace screenshots {

namespace {

class HomeStates final : public IslandRoom {
public:
    using IslandRoom::IslandRoom;

    QList<State> states() override
    {
        const IslandPresentation home = IslandPresentation::expanded(IslandActivity::home);
        return {
            {"expanded", [this] { model.select(IslandActivity::home); }, home,
             [this](const QImage& shot) { return moreButtonShows(shot); }},
            {"more-menu", [this] { moreButton()->click(); }, home,
             [this](const QImage& shot) {
                 QString wrong = moreButtonShows(shot);
                 return wrong.isEmpty() ? menuShows(shot) : wrong;
             },
             [this] { return menuFrame(); }},
            {"home-empty", [this] { openEmptyHome(); }, home, homeShows(false)},
            {"home", [this] { openBusyHome(); }, home, homeShows(true)},
        };
    }

private:
    // The ⋯ button on the expanded island, and the menu it opens, on the screen.
    ExpandedMoreMenu* moreButton() const { return island.panel().findChild<ExpandedMoreMenu*>(); }
    QRect buttonFrame() const;
    QRect menuFrame() const;
    // The ellipsis: a few pixels lighter than the black body, none as light as full white.
    QString moreButtonShows(const QImage& shot) const;
    // The menu: right below the button, its trailing edge under the button's and inside the
    // card, a dark rounded sheet with light text on it (its corners show the desk).
    QString menuShows(const QImage& shot) const;
    // The home board: its text is there, and a Join button in its green exactly when `joinShows`.
    ContentCheck homeShows(bool joinShows) const;

    // The home board, any menu closed.
    void openHome() const;
    // Nothing coming up, no weather and no player.
    void openEmptyHome() const;
    // A meeting in a minute and a half, the weather and a song.
    void openBusyHome() const;
};

QRect HomeStates::buttonFrame() const
{
    ExpandedMoreMenu* button = moreButton();
    return button ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect();
}

QRect HomeStates::menuFrame() const
{
    QMenu* menu = moreButton() ? moreButton()->openMenu() : nullptr;
    return menu && menu->isVisible() ? menu->frameGeometry() : QRect();
}

QString HomeStates::moreButtonShows(const QImage& shot) const
{
    const QRect frame = buttonFrame();
    if (frame.isEmpty()) return QStringLiteral("no ⋯ button");
    const int glyph = countPixels(shot, frame, [](QRgb p) { return lightness(p) >= 50 && lightness(p) <= 140; });
    const int bright = countPixels(shot, frame, [](QRgb p) { return lightness(p) > 160; });
    if (glyph < 8 || bright > 0) {
        return QStringLiteral("the ⋯ button at %1 shows %2 glyph and %3 bright pixels")
            .arg(describe(frame))
            .arg(glyph)
            .arg(bright);
    }
    return QString();
}

QString HomeStates::menuShows(const QImage& shot) const
{
    const QRect menu = menuFrame();
    if (menu.isEmpty()) return QStringLiteral("no menu open");
    const QRect button = buttonFrame();
    if (menu.top() < button.bottom() || menu.top() > button.bottom() + 12 ||
        std::abs(menu.right() - button.right()) > 2)
        return QStringLiteral("the menu at %1 is not below the ⋯ button").arg(describe(menu));
    const QRect card = island.currentIslandFrame().toRect();
    if (menu.left() < card.left() || menu.right() > card.right())
        return QStringLiteral("the menu at %1 reaches past the card at %2").arg(describe(menu), describe(card));
    // Round: its corner pixel shows what lies under the menu, not the sheet's own grey.
    const int corner = qGray(shot.pixel(menu.topLeft() + QPoint(1, 1)));
    const int sheet = qGray(IslandTheme::menuSurface().rgb());
    if (std::abs(corner - sheet) <= 6) return QStringLiteral("the menu's corner at %1 is square").arg(describe(menu));
    const int area = menu.width() * menu.height();
    const int dark = countPixels(shot, menu, [](QRgb p) { return lightness(p) < 45; });
    const int text = countPixels(shot, menu, [](QRgb p) { return lightness(p) > 200; });
    if (dark < area * 7 / 10 || text < area / 100) {
        return QStringLiteral("the menu at %1 has %2 dark and %3 light pixels of %4")
            .arg(describe(menu))
            .arg(dark)
            .arg(text)
            .arg(area);
    }
    return QString();
}

ContentCheck HomeStates::homeShows(bool joinShows) const
{
    return [=, this](const QImage& shot) {
        QString wrong = cardShows(shot);
        if (!wrong.isEmpty()) return wrong;
        const QRect board = onScreen(island.panel().findChild<HomeActivityView*>());
        if (board.isEmpty()) return QStringLiteral("no home board");
        const QColor green = IslandTheme::joinButton();
        const int held = countNear(shot, board, green, 40);
        if (joinShows != (held > 40)) return QStringLiteral("the board holds %1 pixels of the Join green").arg(held);
        return QString();
    };
}

void HomeStates::openHome() const
{
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    model.select(IslandActivity::home);
}

void HomeStates::openEmptyHome() const
{
    model.services().calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess);
    model.services().calendar().setEvents({});
    model.services().weather().setTemperatureC(std::nullopt);
    model.services().media().setState(MediaState::placeholder());
    openHome();
}

void HomeStates::openBusyHome() const
{
    CalendarEventItem review;
    review.id = "review";
    review.title = "Design review";
    review.startDate = scheduler.clock().wallNow().addSecs(90);
    review.endDate = review.startDate.addSecs(45 * 60);
    review.colorComponents = {0.35, 0.55, 1.0, 1.0};
    review.meetingURL = QUrl("https://meet.example.com/abc-defg-hij");
    model.services().calendar().setEvents({review});
    model.services().weather().setSymbol("cloud.sun.fill");
    model.services().weather().setTemperatureC(7);
    MediaState playing;
    playing.title = "Harbour Lights";
    playing.artist = "The Quiet Coast";
    playing.duration = 214;
    playing.playbackRate = 1;
    model.services().media().setState(playing);
    openHome();
}

}  // namespace

std::unique_ptr<IslandRoom> homeStates(const IslandRig& rig) { return std::make_unique<HomeStates>(rig); }

}  // namespace screenshots
