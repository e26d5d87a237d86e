#include "foundation/MediaModule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The media module's warnings while alive.
class ModuleLog {
public:
    ModuleLog()
    {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && QByteArrayView(context.category) == "com.ardwent.halvern.mediamodule")
                lines() << text;
        });
    }
    ~ModuleLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// A library this process has mapped that is no media module: zlib, which Qt loads.
QString mappedZlib()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/libz.so")) return QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    }
    return {};
}

}  // namespace

TEST(MediaModuleTest, LoadsTheFirstFileThatHoldsTheModuleAndSaysOnceWhyNoneDid)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("lumeva-media.so"));
    const QString text = folder.filePath(QStringLiteral("text.so"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    const QString zlib = mappedZlib();
    ASSERT_FALSE(zlib.isEmpty());

    const ModuleLog log;
    EXPECT_EQ(MediaModule::load({missing, text, zlib}), nullptr);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    const QString said = log.lines().first();
    EXPECT_TRUE(said.contains(missing + QStringLiteral(": no such file"))) << said.toStdString();
    EXPECT_TRUE(said.contains(text)) << said.toStdString();
    EXPECT_TRUE(said.contains(zlib + QStringLiteral(": no media module in it"))) << said.toStdString();

    // The build's module, as the tests' main names it.
    log.lines().clear();
    MediaModule* module = MediaModule::load({missing, qEnvironmentVariable("LUMEVA_MEDIA_MODULE")});
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(MediaModule::loaded(), module) << "one module for the process";
}
