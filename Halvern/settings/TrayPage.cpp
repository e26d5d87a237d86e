#include "settings/PageParts.h"
#include "settings/SettingsBlocks.h"
#include "settings/SettingsPages.h"
#include "settings/TrayPageRules.h"

#include "core/AppModel.h"
#include "core/AppServices.h"
#include "sensing/KeyNames.h"
#include "sensing/TrackpadGestureService.h"
#include "shell/kit/IslandTheme.h"
#include "tray/CloudShareService.h"
#include "tray/TrayStore.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The tray's item count with "Open Tray" and "Clear" (disabled while the tray is empty).
class TrayItemsRow final : public QWidget {
public:
    TrayItemsRow(AppModel& model, TrayStore& tray)
    {
        setFixedHeight(46);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(SettingsStyle::kRowInset, 0, SettingsStyle::kRowInset, 0);
        count_ = new SettingsText({}, SettingsStyle::font(13), SettingsStyle::rowTitle());
        layout->addWidget(count_, 1);
        auto* open = new SettingsButton(QStringLiteral("Open Tray"));
        clear_ = new SettingsButton(QStringLiteral("Clear"));
        layout->addWidget(open);
        layout->addWidget(clear_);
        connect(open, &QPushButton::clicked, this, [&model] { model.select(island::IslandActivity::shelf); });
        connect(clear_, &QPushButton::clicked, this, [&tray] { tray.clear(); });
        follow(tray.items().size());
        connect(&tray, &TrayStore::itemsChanged, this, [this](const QList<TrayItem>& items) { follow(items.size()); });
    }

private:
    void follow(qsizetype count)
    {
        count_->setText(trayItemCountText(count));
        clear_->setEnabled(count > 0);
    }

    SettingsText* count_;
    SettingsButton* clear_;
};

// A 7 x 7 dot: green while connected, faint otherwise.
class StatusDot final : public QWidget {
public:
    StatusDot() { setFixedSize(7, 7); }
    void setOn(bool on)
    {
        on_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(on_ ? QColor::fromRgbF(0.2f, 0.78f, 0.35f) : SettingsStyle::white(0.25));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool on_ = false;
};

// The Drive account: its state and "Connect…" or "Disconnect".
QWidget* driveControls(CloudShareService& share, AppSettings& settings)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* status = new QHBoxLayout;
    status->setSpacing(5);
    auto* dot = new StatusDot;
    auto* text = new SettingsText({}, SettingsStyle::font(12), SettingsStyle::white(0.6));
    status->addWidget(dot, 0, Qt::AlignVCenter);
    status->addWidget(text);
    layout->addLayout(status);
    auto* connectButton = new SettingsButton(QStringLiteral("Connect…"));
    auto* disconnectButton = new SettingsButton(QStringLiteral("Disconnect"));
    layout->addWidget(connectButton);
    layout->addWidget(disconnectButton);
    QObject::connect(connectButton, &QPushButton::clicked, box, [&share] { share.connect(); });
    QObject::connect(disconnectButton, &QPushButton::clicked, box, [&share] { share.disconnect(); });

    const auto follow = [&share, dot, text, connectButton, disconnectButton] {
        const bool connected = share.isConnected();
        dot->setOn(connected);
        text->setText(driveStatusText(connected, share.phase()));
        connectButton->setVisible(!connected);
        disconnectButton->setVisible(connected);
        connectButton->setEnabled(share.signInAvailable() && share.clientConfigured());
    };
    follow();
    share.refreshConnection();
    QObject::connect(&share, &CloudShareService::isConnectedChanged, box, follow);
    QObject::connect(&share, &CloudShareService::phaseChanged, box, follow);
    QObject::connect(&settings, &AppSettings::cloudShareClientIDChanged, box, follow);
    QObject::connect(&settings, &AppSettings::cloudShareClientSecretChanged, box, follow);
    return box;
}

}  // namespace

// The tray, browser downloads and Drive link sharing.
QWidget* buildTrayPage(SettingsContext& context)
{
    AppSettings& settings = context.settings;
    AppModel& model = context.model;
    auto* page = new SettingsPageBody;

    page->addCard(new SettingsCard(
        QStringLiteral("Tray"),
        {new ToggleRow(QStringLiteral("Tray"),
                       QStringLiteral("Everything you copy or drop on the island, kept as typed cards. Files are "
                                      "references; nothing is moved. Open it from anywhere: press %1 and let go, or "
                                      "hold %2 and swipe down over the notch with two fingers.")
                           .arg(KeyNames::trayChord(), KeyNames::traySwipeModifier()),
                       true, LUMEVA_SETTING(settings, shelfEnabled, setShelfEnabled)),
         new ToggleRow(QStringLiteral("Capture clipboard"),
                       QStringLiteral("Anything you copy lands in the tray, tagged by type. Content marked "
                                      "confidential by password managers is never stored. Everything stays on this "
                                      "computer."),
                       true, LUMEVA_SETTING(settings, clipboardCaptureEnabled, setClipboardCaptureEnabled)),
         new ToggleRow(QStringLiteral("Capture screenshots & recordings"),
                       QStringLiteral("Screenshots and screen recordings drop into the tray the moment you take "
                                      "them, each with its own icon."),
                       true, LUMEVA_SETTING(settings, screenCaptureTrayEnabled, setScreenCaptureTrayEnabled)),
         new ToggleRow(QStringLiteral("Capture sound"),
                       QStringLiteral("Play a click when something lands in the tray. Off by default: the flash on "
                                      "the island is the capture cue, so copying stays silent."),
                       false, LUMEVA_SETTING(settings, captureSoundEnabled, setCaptureSoundEnabled))}));

    auto* window = new SliderRow(QStringLiteral("Window"),
                                 LUMEVA_SETTING(settings, trayQuickRevealSeconds, setTrayQuickRevealSeconds), 10, 30, 5,
                                 quickRevealChipText, false);
    enableWhile(
        window, [&settings] { return settings.trayQuickRevealEnabled(); }, &settings,
        &AppSettings::trayQuickRevealEnabledChanged);
    page->addCard(new SettingsCard(
        QStringLiteral("Quick reveal"),
        {new ToggleRow(QStringLiteral("Double swipe down after capture"),
                       QStringLiteral("After a copy or screenshot, swipe down twice on the island to open the tray, "
                                      "even while something else is showing."),
                       true, LUMEVA_SETTING(settings, trayQuickRevealEnabled, setTrayQuickRevealEnabled)),
         window}));

    // GNOME Shell takes three-finger vertical swipes wherever the pointer is, and has no setting
    // to give them up: the warning offers to turn ours off.
    auto* threeFingers = new ToggleRow(
        QStringLiteral("Three fingers down over the notch"),
        QStringLiteral("An alternative to %1 + two fingers, which needs no modifier but can collide with the "
                       "desktop's own three-finger gestures. Point at the notch, then swipe down with three fingers.")
            .arg(KeyNames::traySwipeModifier()),
        false, LUMEVA_SETTING(settings, trayNotchSwipeEnabled, setTrayNotchSwipeEnabled));
    auto* gestureWarning = new ActionRow(
        QStringLiteral("exclamationmark.triangle.fill"), IslandTheme::systemOrange(),
        QStringLiteral("GNOME is using this gesture too"),
        QStringLiteral("Three fingers up or down switch workspaces and open the overview wherever the pointer is — "
                       "so both will respond. GNOME has no setting to change it: turn this off and use %1 + two "
                       "fingers instead.")
            .arg(KeyNames::traySwipeModifier()),
        QStringLiteral("Turn Off"), false, [&settings] { settings.setTrayNotchSwipeEnabled(false); });
    TrackpadGestureService& gestures = model.services().trackpadGestures();
    // The desktop is asked only while the switch is on.
    const auto warns = [&settings, &gestures] {
        return settings.trayNotchSwipeEnabled() && gestures.systemOwnsVerticalSwipe();
    };
    showWhile(gestureWarning, warns, &settings, &AppSettings::trayNotchSwipeEnabledChanged);
    auto* hairline = new RowDividerOverlay(threeFingers);
    showWhile(hairline, warns, &settings, &AppSettings::trayNotchSwipeEnabledChanged);
    page->addCard(new SettingsCard(QStringLiteral("Touchpad"), {threeFingers, gestureWarning}));

    page->addCard(new SettingsCard(QStringLiteral("Items"), {new TrayItemsRow(model, model.services().shelf())}));

    auto* toTray = new ToggleRow(QStringLiteral("Add finished downloads to tray"),
                                 QStringLiteral("Completed files land in the island's tray, ready to drag anywhere."),
                                 false, LUMEVA_SETTING(settings, downloadsToTray, setDownloadsToTray));
    enableWhile(
        toTray, [&settings] { return settings.downloadsEnabled(); }, &settings, &AppSettings::downloadsEnabledChanged);
    page->addCard(new SettingsCard(
        QStringLiteral("Downloads"),
        {new ToggleRow(QStringLiteral("Downloads"),
                       QStringLiteral("Track in-flight browser downloads (Firefox, Chromium, Chrome, Brave) from "
                                      "the notch with live size."),
                       true, LUMEVA_SETTING(settings, downloadsEnabled, setDownloadsEnabled)),
         toTray}));

    // The two sharing cards sit closer together than the page's other cards.
    CloudShareService& share = model.services().cloudShare();
    auto* sharing = new QWidget;
    auto* stack = new QVBoxLayout(sharing);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* explanation = new QWidget;
    auto* explanationLayout = new QVBoxLayout(explanation);
    explanationLayout->setContentsMargins(16, 16, 16, 16);
    explanationLayout->addWidget(new SettingsText(
        QStringLiteral("Drop a file on the island and choose Copy Link: it uploads to a Lumeva folder in your own "
                       "Google Drive and an anyone-with-the-link URL lands on the clipboard. Your computer talks to "
                       "Google directly, nothing passes through Lumeva."),
        SettingsStyle::font(12), SettingsStyle::white(0.65), SettingsText::Lines::wrap));
    stack->addWidget(new SettingsCard(QStringLiteral("Drop to share"), {explanation}));
    const std::optional<QString> driveHelp =
        share.signInAvailable()
            ? std::nullopt
            : std::optional<QString>(QStringLiteral("Signing in to Google Drive is not available in this version."));
    stack->addWidget(new SettingsCard(std::nullopt, {new SettingsRow(QStringLiteral("Google Drive"), driveHelp, false,
                                                                     driveControls(share, settings))}));
    page->addCard(sharing);
    return page;
}
