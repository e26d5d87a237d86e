#include "platform/CaptureDeviceUse.h"
#include "platform/pulse/PulseMicrophoneUse.h"
#include "platform/linux/VideoNodeUse.h"
#include "support/PrivatePulseAudio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kWaitMs = 5000;

// A program of its own that holds `path` open for reading until it is killed.
std::unique_ptr<QProcess> holdOpen(const QString& path)
{
    auto child = std::make_unique<QProcess>();
    // The shell opens the file on descriptor 3, which `sleep` inherits.
    child->start(QStringLiteral("/bin/sh"), {"-c", "exec 3<\"$1\" && echo open && exec sleep 60", "sh", path});
    if (!child->waitForReadyRead(kWaitMs)) return nullptr;
    return child;
}

void end(QProcess& child)
{
    child.kill();
    child.waitForFinished(kWaitMs);
}

// Video nodes stood in for by plain files: another program opening one lights the camera, its
// exit puts it out; this process's own open handle never counts.
TEST(VideoNodeUse, FollowsOtherProgramsHoldingANodeOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString node = folder.filePath(QStringLiteral("video0"));
    QFile own(node);
    ASSERT_TRUE(own.open(QIODevice::ReadWrite));
    QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

    VideoNodeUse use(folder.path());
    int changes = 0;
    QObject::connect(&use, &VideoNodeUse::inUseChanged, [&] { ++changes; });
    ASSERT_TRUE(use.start());
    EXPECT_FALSE(use.inUse()) << "our own handle is not another program's";

    const auto other = holdOpen(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other);
    const auto camera = holdOpen(node);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return use.inUse(); }, kWaitMs));
    end(*camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !use.inUse(); }, kWaitMs));
    EXPECT_EQ(changes, 2);
    end(*other);

    // A node that appears after the start is followed too.
    const QString later = folder.filePath(QStringLiteral("video7"));
    ASSERT_TRUE(QFile(later).open(QIODevice::WriteOnly));
    const auto second = holdOpen(later);
    ASSERT_TRUE(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return use.inUse(); }, kWaitMs));

    use.stop();
    EXPECT_FALSE(use.inUse()) << "stopped, nothing reads as in use";
    end(*second);
}

// A sound server of the test's own with a microphone (null source) beside the output.
class PulseMicrophoneUseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pulse_.isRunning()) GTEST_SKIP() << "No PulseAudio server to test with: " << pulse_.error().toStdString();
        ASSERT_TRUE(pulse_.pactl({"load-module", "module-null-source", "source_name=test_input"}))
            << pulse_.error().toStdString();
    }

    // parecord of another process on `device`, until ended.
    std::unique_ptr<QProcess> record(const QString& device)
    {
        auto child = std::make_unique<QProcess>();
        child->start(QStringLiteral("parecord"), {"--device=" + device, "--raw", "/dev/null"});
        if (!child->waitForStarted(kWaitMs)) return nullptr;
        return child;
    }

    // Whether the server lists a recording stream: it is then known to the app's client too.
    bool streamListed()
    {
        const std::optional<QString> listed = pulse_.pactl({"list", "short", "source-outputs"});
        return listed && !listed->trimmed().isEmpty();
    }

    PrivatePulseAudio pulse_;
};

// Recording from the microphone counts; recording what the output plays (its monitor) does not.
TEST_F(PulseMicrophoneUseTest, AnotherProgramRecordingTheMicrophoneCounts)
{
    PulseMicrophoneUse use;
    int changes = 0;
    QObject::connect(&use, &PulseMicrophoneUse::inUseChanged, [&] { ++changes; });
    use.start();

    const auto monitor = record(QStringLiteral("%1.monitor").arg(PrivatePulseAudio::kSinkName));
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamListed(); }, kWaitMs));
    const auto microphone = record(QStringLiteral("test_input"));
    ASSERT_TRUE(microphone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return use.inUse(); }, kWaitMs));
    end(*microphone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !use.inUse(); }, kWaitMs));
    // The monitor's stream still runs, and never counted.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(monitor->state(), QProcess::Running);

    // A recording already running when the monitor starts is found by the first reading.
    const auto again = record(QStringLiteral("test_input"));
    ASSERT_TRUE(again);
    use.stop();
    EXPECT_FALSE(use.inUse());
    use.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return use.inUse(); }, kWaitMs));
    use.stop();
    end(*again);
    end(*monitor);
}

}  // namespace
