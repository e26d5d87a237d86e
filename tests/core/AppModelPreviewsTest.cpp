#include "support/AppModelHarness.h"

#include "media/MediaRemoteService.h"
#include "sensing/SystemTelemetryService.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"

#include <QFile>

#include <gtest/gtest.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;

TEST(IncomingCall, Initials)
{
    const std::pair<QString, QString> cases[] = {
        {"Ada Lovelace", "AL"},
        {"ada", "a"},
        {"Ada  Byron   King", "AB"},
        {" Ada Byron", "AB"},
        {"", ""},
        {"   ", ""},
        {QString::fromUtf8("E\u0301mile Zola"), QString::fromUtf8("E\u0301Z")},
    };
    for (const auto& [name, initials] : cases) {
        EXPECT_EQ(IncomingCall({name, "from iPhone"}).initials(), initials) << name.toStdString();
    }
}

TEST(AppModelPreviews, PeeksShowLiveOrSampleContent)
{
    using Setup = std::function<void(AppModel&)>;
    struct Row {
        A activity;
        Setup setup;
        QString title;
        QString subtitle;
        std::optional<double> value;
        QString symbol;
    };
    const BatterySnapshot charging{0.4, true, true, std::nullopt};
    const Row rows[] = {
        {A::volume,
         [](AppModel& m) {
             AudioSnapshot audio;
             audio.level = 0.3;
             audio.isMuted = true;
             m.services().systemTelemetry().setAudio(audio);
         },
         "Sound", "Built-in Speakers", 0.0, "speaker.slash.fill"},  // muted: the bar unlit
        {A::media, [](AppModel& m) { m.services().media().setState(MediaState{}); }, "Now Playing", "", 0.0,
         "play.fill"},
        {A::media,
         [](AppModel& m) {
             MediaState state;
             state.title = "Song";
             state.artist = "Artist";
             state.duration = 200;
             state.elapsed = 50;
             m.services().media().setState(state);
         },
         "Song", "Artist", 0.25, "play.fill"},
        {A::battery, [charging](AppModel& m) { m.services().systemTelemetry().setBattery(charging); }, "Charging",
         charging.statusText(), 0.4, "bolt.fill"},
        {A::connectivity, [](AppModel&) {}, "AirPods Pro", "Connected", std::nullopt, "airpodspro"},
        {A::transcribe, [](AppModel&) {}, "Transcribe", "Listening", 0.62, "mic.fill"},
        {A::focus, [](AppModel&) {}, "Focus Timer", "Ready", 0.0, "timer"},
    };
    for (const Row& row : rows) {
        AppModelHarness h;
        row.setup(h.model);
        h.model.showForPreview(row.activity);
        const auto label = island::encode(row.activity);
        ASSERT_EQ(h.model.presentation(), P::peek(row.activity)) << label;
        const TransientActivity& peek = *h.model.transientActivity();
        EXPECT_EQ(peek.title, row.title) << label;
        EXPECT_EQ(peek.subtitle, row.subtitle) << label;
        EXPECT_EQ(peek.value, row.value) << label;
        EXPECT_EQ(peek.symbol, row.symbol) << label;
    }
}

TEST(AppModelPreviews, PreviewResetsTheIslandFirstAndRestartsItsDuration)
{
    AppModelHarness h;
    h.model.select(A::shelf);
    h.model.showForPreview(A::volume);
    EXPECT_FALSE(h.model.isPinnedOpen());
    EXPECT_EQ(h.model.presentation(), P::peek(A::volume));

    h.advance(3);
    h.model.showForPreview(A::brightness);
    EXPECT_EQ(h.model.presentation(), P::peek(A::brightness));
    h.advance(3.7);
    EXPECT_EQ(h.model.presentation(), P::peek(A::brightness)) << "3.8 s from the second preview";
    h.advance(0.2);
    EXPECT_EQ(h.model.presentation(), P::compact());

    h.model.select(A::home);
    h.model.showForPreview(A::notification);
    EXPECT_EQ(h.model.presentation(), P::compact()) << "the notification preview only collapses";
}

TEST(AppModelPreviews, CardsOpenAsTheirRealEventsWould)
{
    AppModelHarness h;
    h.model.showForPreview(A::calendar);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "no events: home";
    EXPECT_FALSE(h.model.isPinnedOpen());

    h.model.showForPreview(A::call);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::call));
    EXPECT_TRUE(h.model.isPinnedOpen());
    ASSERT_TRUE(h.model.incomingCalls().call());
    EXPECT_EQ(h.model.incomingCalls().call()->initials().size(), 2);
    EXPECT_EQ(h.model.incomingCalls().call()->source, "from iPhone");

    h.model.showForPreview(A::airdrop);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::airdrop));
    EXPECT_TRUE(h.model.services().airDrop().phase().isSending());
    h.model.closeExpanded();
    EXPECT_EQ(h.model.presentation(), P::peek(A::airdrop)) << "the sample transfer's progress peek";
    EXPECT_TRUE(h.model.incomingCalls().call()) << "the caller stays after the card closed";
}

TEST(AppModelPreviews, SampleFilesAreShownButNeverTransferred)
{
    AppModelHarness h;
    h.model.showForPreview(A::fileDrop);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::fileDrop));
    EXPECT_EQ(h.model.drops().pendingURLs().size(), 2);

    h.model.drops().runZone(AppModel::DropZoneKind::airDrop);
    EXPECT_TRUE(h.model.services().airDrop().files().isEmpty());
    EXPECT_EQ(h.model.presentation(), P::compact()) << "only samples: the preview ends";

    // A real file dropped on the preview goes alone.
    QFile real(h.dir.filePath("notes.txt"));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.close();
    const QUrl notes = QUrl::fromLocalFile(real.fileName());
    h.model.showForPreview(A::fileDrop);
    h.model.drops().completeDrop({notes}, AppModel::DropZoneKind::link);
    h.advance(0.3);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::upload));
    EXPECT_EQ(h.model.services().cloudShare().lastURLs(), QList<QUrl>{notes});
}
