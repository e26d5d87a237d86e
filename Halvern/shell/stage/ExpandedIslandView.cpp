#include "shell/stage/ExpandedIslandView.h"

#include "sensing/KeyNames.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "shell/agents/AgentViews.h"
#include "shell/tray/AirDropActivityView.h"
#include "shell/calendar/CalendarActivityView.h"
#include "shell/calendar/CallViews.h"
#include "shell/calendar/UpNextRow.h"
#include "shell/dictation/DictationViews.h"
#include "shell/tray/FileDropActivityView.h"
#include "shell/media/FocusActivityView.h"
#include "shell/media/HomeActivityView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/stage/IslandRootView.h"
#include "shell/island/ExpandedMoreMenu.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/MorphIn.h"
#include "shell/notifications/NotificationsActivityView.h"
#include "shell/media/NowPlayingActivityView.h"
#include "shell/skins/SkinViews.h"
#include "shell/tray/TrayActivityView.h"
#include "shell/tray/UploadActivityView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kTitleSize = 15;

// One activity's card. It places the activity's own view below the card's top inset; an
// activity without a view of its own yet shows its title there instead.
class ActivityCard final : public QWidget {
public:
    ActivityCard(AppModel& model, IslandActivity selected, QWidget* view, QWidget* parent)
        : QWidget(parent)
        , model_(model)
        , selected_(selected)
        , view_(view)
    {
        if (view_) {
            // Presses the view leaves, like those on the card's empty area, go on to the island.
            view_->setParent(this);
            setFocusProxy(view_);
        } else {
            // Taps on the title belong to the island, which does nothing with them.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    double topInset() const
    {
        return ExpandedIslandView::contentTopInset(selected_, model_.usesNotchAttachedShape(),
                                                   model_.physicalNotchHeight());
    }

    void placeView()
    {
        if (view_) view_->setGeometry(QRectF(rect()).adjusted(0, topInset(), 0, 0).toRect());
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeView(); }

    void paintEvent(QPaintEvent*) override
    {
        if (view_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = IslandLabel::font(kTitleSize, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QRectF line(0, topInset(), width(), metrics.height());
        painter.setFont(font);
        painter.setPen(IslandTheme::primary());
        const QString title = ExpandedIslandView::cardTitle(selected_);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(title, Qt::ElideRight, line.width()));
    }

private:
    AppModel& model_;
    IslandActivity selected_;
    QWidget* view_;
};

// The tray's cards, on the model's services and moves.
QWidget* trayView(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    return new TrayActivityView(services.shelf(), services.trayThumbnails(), model.drops(), services.frontmostApp(),
                                model.settings(), scheduler,
                                {.reveal = [&model](const QList<QUrl>& files) { model.revealFiles(files); },
                                 .send = [&model](const QList<QUrl>& files) { model.airDropTrayItem(files); },
                                 .canSend = [&services] { return services.airDrop().canSend(); },
                                 .chordHeard = services.keysHeard().trayChord});
}

QWidget* fileDropView(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    auto* view = new FileDropActivityView(
        model.drops(), services.airDrop(), services.cloudShare(), services.trayThumbnails(), model.settings(),
        scheduler,
        {.shown = [&model] { return model.presentation() == IslandPresentation::expanded(IslandActivity::fileDrop); },
         .menuFrame =
             [&model] {
                 const island::IslandDimensions island = model.islandDimensions();
                 return ExpandedMoreMenu::frameOn(QRectF(0, 0, island.width, island.height),
                                                  model.usesNotchAttachedShape());
             }});
    QObject::connect(&model, &AppModel::presentationChanged, view, &FileDropActivityView::followIsland);
    return view;
}

QWidget* airDropView(AppModel& model, Scheduler& scheduler)
{
    return new AirDropActivityView(model.services().airDrop(), scheduler,
                                   {.close = [&model] { model.closeExpanded(); },
                                    .reveal = [&model](const QList<QUrl>& files) { model.revealFiles(files); }});
}

// The messages card, replying through the model's quick reply engine.
QWidget* notificationsView(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    return new NotificationsActivityView(
        services.inbox(), scheduler, model.settings().animationSpeed(),
        {.close = [&model] { model.closeExpanded(); },
         .reply = {[&services](const QString& text, const IslandNotification& notification) {
                       return services.quickReply().replyViaBanner(text, notification);
                   },
                   [&services](const IslandNotification& notification) {
                       return services.quickReply().openApp(notification);
                   }}});
}

QWidget* uploadView(AppModel& model, Scheduler& scheduler)
{
    return new UploadActivityView(model.services().cloudShare(), scheduler,
                                  {.close = [&model] { model.closeExpanded(); }});
}

// An app's skin turned off from its card: the card closes and the compact island forgets it.
void skinTurnedOff(AppModel& model)
{
    if (model.presentation() == IslandPresentation::expanded(IslandActivity::skin)) model.closeExpanded();
    model.refreshCompactAccessory();
}

// The coding agent's panel: the agent and the request the island shows, answered there.
QWidget* agentPanel(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    AgentController& agents = model.agents();
    AgentActions actions{
        .agent = [&agents] { return agents.panelAgent(); },
        .request = [&agents] { return agents.shownRequest(); },
        .answer = [&agents](const AgentPermissionRequest& asked, bool allow) { agents.answer(asked, allow); },
        .revealFolder = [&model](const QString& folder) { model.revealFiles({QUrl::fromLocalFile(folder)}); },
        .skinTurnedOff = [&model] { skinTurnedOff(model); },
        .promptGrowth = [&agents] { return agents.promptGrowth(); },
        .growForPrompt = [&agents](const QString& requestID,
                                   double growth) { agents.setPromptGrowth(requestID, growth); },
    };
    auto* panel = new AgentExpandedView(services.frontmostApp(), services.agentPermissions(), services.claudeUsage(),
                                        model.settings(), scheduler, std::move(actions));
    panel->setReduceMotion(model.reduceMotion());
    QObject::connect(&model, &AppModel::reduceMotionChanged, panel, &AgentExpandedView::setReduceMotion);
    QObject::connect(&agents, &AgentController::permissionSessionChanged, panel, &AgentExpandedView::refresh);
    return panel;
}

// The skin of the app in front, or the agents' panel.
QWidget* skinCard(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    AgentController& agents = model.agents();
    auto* card = new SkinExpandedView(SkinSources{services.frontmostApp(), services.browser(),
                                                  services.desktopPermissions(), services.agentPermissions()},
                                      model.settings(), scheduler,
                                      SkinActions{
                                          .skinApp = [&model] { return model.activeSkinApp(); },
                                          .panelAgent = [&agents] { return agents.panelAgent(); },
                                          .asksPermission = [&agents] { return agents.shownRequest().has_value(); },
                                          .skinTurnedOff = [&model] { skinTurnedOff(model); },
                                      },
                                      [&model, &scheduler] { return agentPanel(model, scheduler); });
    QObject::connect(&model, &AppModel::compactAccessoryChanged, card, &SkinExpandedView::choose);
    return card;
}

// The home board: the services it glances at, its controls opening their cards.
QWidget* homeBoard(AppModel& model, Scheduler& scheduler)
{
    AppServices& services = model.services();
    return new HomeActivityView(HomeSources{services.calendar(), services.focusTimer(), services.media(),
                                            services.inbox(), services.shelf(), services.weather()},
                                model.settings(), scheduler,
                                HomeActions{.open = [&model](IslandActivity card) { model.select(card); }},
                                UpNextRow::maker(scheduler, model.settings()));
}

// The ringing call, which both its buttons put away.
QWidget* incomingCallCard(AppModel& model)
{
    IncomingCallController& calls = model.incomingCalls();
    auto* card = new IncomingCallActivityView(calls.call(), [&calls, &model] {
        calls.clear();
        model.closeExpanded();
    });
    QObject::connect(&calls, &IncomingCallController::callChanged, card,
                     [card, &calls] { card->setCall(calls.call()); });
    return card;
}

// The view an activity's card shows, built fresh for each card; none for an activity whose
// view is still to come.
QWidget* activityView(IslandActivity card, AppModel& model, Scheduler& scheduler)
{
    switch (card) {
    case IslandActivity::media: return new NowPlayingActivityView(model.services().media(), scheduler);
    case IslandActivity::focus:
        return new FocusActivityView(model.services().focusTimer(), scheduler, model.settings().animationSpeed());
    case IslandActivity::home: return homeBoard(model, scheduler);
    case IslandActivity::calendar: return new CalendarActivityView(model.services().calendar(), scheduler);
    case IslandActivity::meeting: return new CallExpandedView(model.services().callMonitor(), scheduler);
    case IslandActivity::call: return incomingCallCard(model);
    case IslandActivity::airdrop: return airDropView(model, scheduler);
    case IslandActivity::fileDrop: return fileDropView(model, scheduler);
    case IslandActivity::shelf: return trayView(model, scheduler);
    case IslandActivity::notification: return notificationsView(model, scheduler);
    case IslandActivity::upload: return uploadView(model, scheduler);
    case IslandActivity::transcribe:
        return new TranscribeActivityView(model.services().transcription(), model.services().textInserter(),
                                          model.settings(), scheduler,
                                          {.start = [&model] { model.toggleTranscription(); }});
    case IslandActivity::skin: return skinCard(model, scheduler);
    default: return nullptr;
    }
}

}  // namespace

ExpandedIslandView::ExpandedIslandView(AppModel& model, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scheduler_(scheduler)
    , selected_(model.selectedActivity())
{
    connect(&model_, &AppModel::selectedActivityChanged, this, &ExpandedIslandView::follow);
    const auto placeCard = [this] {
        if (card_) static_cast<ActivityCard*>(card_.data())->placeView();
    };
    connect(&model_, &AppModel::notchMetricsChanged, this, placeCard);
    connect(&model_, &AppModel::usesNotchAttachedShapeChanged, this, placeCard);
    showCard();
}

IslandActivity ExpandedIslandView::cardActivity(IslandActivity selected)
{
    switch (selected) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::system: return IslandActivity::home;
    default: return selected;
    }
}

QString ExpandedIslandView::cardTitle(IslandActivity selected)
{
    switch (cardActivity(selected)) {
    case IslandActivity::media: return QStringLiteral("Now Playing");
    case IslandActivity::transcribe: return QStringLiteral("Dictation");
    case IslandActivity::airdrop: return QStringLiteral("Send to device");
    case IslandActivity::fileDrop: return QStringLiteral("Drop Files");
    case IslandActivity::call: return QStringLiteral("Incoming Call");
    case IslandActivity::notification: return QStringLiteral("Messages");
    case IslandActivity::focus: return QStringLiteral("Focus");
    case IslandActivity::calendar: return QStringLiteral("Calendar");
    case IslandActivity::shelf: return QStringLiteral("Tray");
    case IslandActivity::skin: return QStringLiteral("App");
    case IslandActivity::meeting: return QStringLiteral("Meeting");
    case IslandActivity::upload: return QStringLiteral("Upload");
    default: return QStringLiteral("Home");
    }
}

double ExpandedIslandView::contentTopInset(IslandActivity selected, bool attached, double notchHeight)
{
    if (!attached) return 14;
    switch (selected) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::call: return 20;
    default: return std::max(notchHeight, 20.0);
    }
}

void ExpandedIslandView::follow(IslandActivity activity)
{
    // Every new activity is a new card, even one that looks like the last (home for volume):
    // the change shows.
    if (activity == selected_) return;
    selected_ = activity;
    // Each card crosses over as one picture, as an expanded card grows in: the leaving one as it
    // was, the coming one as it is first drawn (the tray's strip, a player's artwork), and
    // nothing in either paints until the crossing is done.
    if (card_) {
        new FadeTransition(*card_, FadeTransition::Direction::out, crossfadeScale, model_.presentationAnimation(),
                           scheduler_, MorphIn::Picture::kept);
        if (clipCrossing_) clipTransitionTo(*card_, clipCrossing_);
    }
    showCard();
    arriving_ = new FadeTransition(*card_, FadeTransition::Direction::in, crossfadeScale,
                                   model_.presentationAnimation(), scheduler_, MorphIn::Picture::kept);
    if (holdArriving_) arriving_->holdWhile(holdArriving_);
    if (clipCrossing_) clipTransitionTo(*card_, clipCrossing_);
}

void ExpandedIslandView::showCard()
{
    auto* card = new ActivityCard(model_, selected_, activityView(cardActivity(selected_), model_, scheduler_), this);
    card_ = card;
    card->setGeometry(rect());
    card->show();
    if (takesKeyboard(IslandPresentation::expanded(selected_))) {
        // Given now, the focus takes effect as soon as the panel becomes the active window.
        card->setFocusPolicy(Qt::StrongFocus);
        card->setFocus(Qt::OtherFocusReason);
    }
}

void ExpandedIslandView::resizeEvent(QResizeEvent*)
{
    // Leaving cards keep their place with the one on show.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
}
