#include "platform/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcLoading, "com.ardwent.halvern.loadingtest")

// The lines of the test's category while alive, each as "warning: text" or "info: text".
class LoadingLog {
public:
    LoadingLog()
    {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (QByteArrayView(context.category) != "com.ardwent.halvern.loadingtest") return;
            lines() << (type == QtWarningMsg ? QStringLiteral("warning: ") : QStringLiteral("info: ")) + text;
        });
    }
    ~LoadingLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST(LoadedLibrary, TakesAPresentLibrarysFunctionsAndTellsOnceWhatIsMissing)
{
    const LoadingLog log;
    {
        // zlib: on every computer this runs on, and loaded already by Qt.
        LoadedLibrary zlib(QStringLiteral("z"), 1, lcLoading(), "zlib");
        ASSERT_TRUE(zlib.isOpen());
        const char* (*version)() = nullptr;
        ASSERT_TRUE(zlib.take(version, "zlibVersion"));
        EXPECT_STRNE(version(), "");
        void (*absent)() = reinterpret_cast<void (*)()>(&abort);
        EXPECT_FALSE(zlib.take(absent, "lumeva_absent_one"));
        EXPECT_EQ(absent, nullptr);
        EXPECT_FALSE(zlib.take(absent, "lumeva_absent_two"));
    }
    EXPECT_EQ(log.lines(), QStringList{"warning: zlib lacks lumeva_absent_one which the app needs"});

    log.lines().clear();
    for (const auto missing : {LoadedLibrary::Missing::warn, LoadedLibrary::Missing::inform}) {
        LoadedLibrary nowhere(QStringLiteral("lumeva-no-such-library"), 1, lcLoading(), "Nowhere", missing);
        EXPECT_FALSE(nowhere.isOpen());
        const char* (*version)() = nullptr;
        EXPECT_FALSE(nowhere.take(version, "zlibVersion")) << "nothing is taken from a library not loaded";
    }
    ASSERT_EQ(log.lines().size(), 2) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().at(0).startsWith("warning: Nowhere cannot be loaded:"));
    EXPECT_TRUE(log.lines().at(1).startsWith("info: Nowhere cannot be loaded:"));
}
