#include "platform/AudioOutput.h"
#include "platform/pulse/PulseAudioClient.h"
#include "support/PrivatePulseAudio.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 5000;
// Long enough for the client's retries to find a server that came back.
constexpr int kReconnectWaitMs = PulseAudioClient::kMaxRetryDelayMs + kWaitMs;

// The raw volume of each channel of the default output, as pactl prints it.
std::vector<long> channelVolumes(PrivatePulseAudio& pulse)
{
    std::vector<long> volumes;
    const std::optional<QString> printed = pulse.pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    if (!printed) return volumes;
    // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: 32768 /  50% / -18.06 dB"
    static const QRegularExpression channel(QStringLiteral("[a-z0-9-]+: (\\d+) /"));
    for (const QRegularExpressionMatch& match : channel.globalMatch(printed->section('\n', 0, 0))) {
        volumes.push_back(match.captured(1).toLong());
    }
    return volumes;
}

// A real server of the test's own, and the app's output on it with every change it reported.
class PulseAudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pulse_.isRunning()) GTEST_SKIP() << "No PulseAudio server to test with: " << pulse_.error().toStdString();
    }

    void makeOutput()
    {
        output_ = AudioOutput::create();
        QObject::connect(output_.get(), &AudioOutput::changed, [this](const AudioOutput::State& state) {
            EXPECT_EQ(state, output_->state()) << "a change reports the state the output then has";
            changes_.push_back(state);
        });
    }

    bool waitForAvailable(bool available, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([&] { return output_->state().available == available; }, timeoutMs);
    }

    PrivatePulseAudio pulse_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<AudioOutput::State> changes_;
};

// Making the output asks nothing of the server, so the app makes it before the island's first
// frame at no cost: the first reading starts following the output, and the connection comes as
// a change.
TEST_F(PulseAudioOutputTest, FollowsTheOutputFromItsFirstReadingOn)
{
    makeOutput();
    QTest::qWait(200);
    EXPECT_EQ(pulse_.pactl({"list", "short", "clients"}).value_or(QString()).count('\n'), 1)
        << "only pactl itself: no client connected before the output was read";
    EXPECT_FALSE(output_->state().available) << "the server has not answered yet";
    ASSERT_TRUE(waitForAvailable(true));
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_TRUE(changes_.front().available);
}

// What other programs do to the default output reaches the app once per change, with boosts
// above normal read as they are, and an output that goes away reads as none.
TEST_F(PulseAudioOutputTest, FollowsWhatOtherProgramsDoToTheDefaultOutput)
{
    makeOutput();
    ASSERT_TRUE(waitForAvailable(true));
    EXPECT_EQ(output_->state().name, PrivatePulseAudio::kSinkDescription);
    EXPECT_NEAR(output_->state().volume, 1.0, 0.0001);
    EXPECT_FALSE(output_->state().muted);

    struct Step {
        QStringList pactl;
        bool reported;  // whether the app's output changes: a step that leaves it be reports nothing
        bool available = false;
        double volume = 0.0;
        bool muted = false;
        QString name = {};
    };
    const QString test = PrivatePulseAudio::kSinkDescription;
    const Step steps[] = {
        {{"set-sink-volume", "@DEFAULT_SINK@", "40%"}, true, true, 0.40, false, test},
        {{"set-sink-mute", "@DEFAULT_SINK@", "1"}, true, true, 0.40, true, test},
        {{"set-sink-volume", "@DEFAULT_SINK@", "120%"}, true, true, 1.20, true, test},
        {{"set-sink-mute", "@DEFAULT_SINK@", "0"}, true, true, 1.20, false, test},
        {{"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second"}, false},
        {{"set-default-sink", "second"}, true, true, 1.0, false, "Second"},
        {{"set-sink-volume", PrivatePulseAudio::kSinkName, "10%"}, false},
        {{"unload-module", "module-null-sink"}, true, false, AudioOutput::State{}.volume, false, ""},
    };
    changes_.clear();
    std::size_t reports = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pactl.join(' ').toStdString());
        ASSERT_TRUE(pulse_.pactl(step.pactl)) << pulse_.error().toStdString();
        if (!step.reported) continue;
        // Events come in order: a report too many, here or from a silent step before, shows up
        // in place of this step's.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes_.size() > reports; }, kWaitMs));
        ASSERT_EQ(changes_.size(), ++reports);
        EXPECT_EQ(changes_.back().available, step.available);
        EXPECT_NEAR(changes_.back().volume, step.volume, 0.005);
        EXPECT_EQ(changes_.back().muted, step.muted);
        EXPECT_EQ(changes_.back().name, step.name);
    }
    EXPECT_FALSE(output_->setVolume(0.5)) << "no output to set";
    EXPECT_FALSE(output_->setMuted(true));
}

// The app's own settings reach the server on every channel, boosts included, and come back as
// changes like anyone's.
TEST_F(PulseAudioOutputTest, SetsEveryChannelOfTheDefaultOutput)
{
    makeOutput();
    ASSERT_TRUE(waitForAvailable(true));
    for (const double volume : {0.5, 1.5, 0.0}) {
        SCOPED_TRACE(volume);
        ASSERT_TRUE(output_->setVolume(volume));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(output_->state().volume - volume) < 0.0001; }, kWaitMs));
        const long raw = std::lround(volume * 65536);
        EXPECT_EQ(channelVolumes(pulse_), (std::vector<long>{raw, raw})) << pulse_.error().toStdString();
    }
    // An output with more channels keeps them all.
    ASSERT_TRUE(pulse_.pactl({"load-module", "module-null-sink", "sink_name=surround", "channels=6",
                              "sink_properties=device.description=Surround"}));
    ASSERT_TRUE(pulse_.pactl({"set-default-sink", "surround"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output_->state().name == "Surround"; }, kWaitMs));
    ASSERT_TRUE(output_->setVolume(0.25));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(output_->state().volume - 0.25) < 0.0001; }, kWaitMs));
    EXPECT_EQ(channelVolumes(pulse_), std::vector<long>(6, 16384)) << pulse_.error().toStdString();

    ASSERT_TRUE(output_->setMuted(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output_->state().muted; }, kWaitMs));
    EXPECT_EQ(pulse_.pactl({"get-sink-mute", "@DEFAULT_SINK@"}).value_or("").trimmed(), "Mute: yes");
    EXPECT_FALSE(output_->setVolume(std::nan(""))) << "not a volume";
}

// No server: the fixed values of an output that is not there, until a server comes (or comes
// back), which the output then follows without being asked.
TEST_F(PulseAudioOutputTest, FindsTheServerWhenItComesAndAfterItWentAway)
{
    pulse_.stop();
    makeOutput();
    EXPECT_EQ(output_->state(), AudioOutput::State{});
    EXPECT_FALSE(output_->setVolume(0.5));

    ASSERT_TRUE(pulse_.start()) << pulse_.error().toStdString();
    ASSERT_TRUE(waitForAvailable(true, kReconnectWaitMs));
    ASSERT_TRUE(pulse_.pactl({"set-sink-volume", "@DEFAULT_SINK@", "30%"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(output_->state().volume - 0.3) < 0.005; }, kWaitMs));

    pulse_.stop();
    ASSERT_TRUE(waitForAvailable(false));
    EXPECT_EQ(output_->state(), AudioOutput::State{});
    EXPECT_EQ(changes_.back(), AudioOutput::State{});

    // The server comes back fresh, at normal volume.
    ASSERT_TRUE(pulse_.start()) << pulse_.error().toStdString();
    ASSERT_TRUE(waitForAvailable(true, kReconnectWaitMs));
    EXPECT_NEAR(output_->state().volume, 1.0, 0.0001);
    EXPECT_EQ(output_->state().name, PrivatePulseAudio::kSinkDescription);
}

// A part of the app that follows more of the server than the default output: it is told when
// the connection is ready, gets the events it asked for, and none once it let go.
TEST_F(PulseAudioOutputTest, WatchersGetTheEventsTheyAskFor)
{
    struct ModuleWatcher final : PulseAudioClient::Watcher {
        pa_subscription_mask_t events() const override { return PA_SUBSCRIPTION_MASK_MODULE; }
        void ready(pa_context*) override { ++readies; }
        void event(pa_context*, pa_subscription_event_type_t type, std::uint32_t) override
        {
            EXPECT_EQ(type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK, PA_SUBSCRIPTION_EVENT_MODULE);
            if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_NEW) ++modulesLoaded;
        }
        void lost(int) override { ++losses; }
        std::atomic<int> readies = 0, modulesLoaded = 0, losses = 0;
    } watcher;

    const std::shared_ptr<PulseAudioClient> client = PulseAudioClient::shared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->isConnected(); }, kWaitMs));
    client->addWatcher(&watcher);
    EXPECT_EQ(watcher.readies, 1) << "told at once on a ready connection";
    ASSERT_TRUE(pulse_.pactl({"load-module", "module-null-sink", "sink_name=second"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.modulesLoaded == 1; }, kWaitMs));

    pulse_.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.losses == 1; }, kWaitMs));
    ASSERT_TRUE(pulse_.start()) << pulse_.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.readies == 2; }, kReconnectWaitMs));

    client->removeWatcher(&watcher);
    ASSERT_TRUE(pulse_.pactl({"load-module", "module-null-sink", "sink_name=third"}));
    // Events come in order: once this change is in, the module's would have been too.
    ASSERT_TRUE(pulse_.pactl({"set-sink-volume", "@DEFAULT_SINK@", "20%"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return client->defaultSink() && std::abs(client->defaultSink()->volume - 0.2) < 0.005; }, kWaitMs));
    EXPECT_EQ(watcher.modulesLoaded, 1);
}

}  // namespace
