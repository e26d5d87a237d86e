// Dictated text typed with XTest into another program's line edit on a private X server.
#include "dictation/TextInserter.h"
#include "platform/x11/X11TextTyping.h"
#include "support/PrivateXServer.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The line edit program, its reports read as they come.
class LineEditWindow {
public:
    explicit LineEditWindow(const QByteArray& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) lines.append(process_.readLine().trimmed());
        });
        process_.start(LUMEVA_LINE_EDIT_WINDOW, QStringList());
    }
    ~LineEditWindow()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) process_.kill();
    }

    bool waitReady()
    {
        return QTest::qWaitFor([this] { return lines.contains("ready"); }, 15000);
    }
    QString text() const
    {
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->startsWith("text ")) return QString::fromUtf8(QByteArray::fromHex(line->mid(5)));
        }
        return {};
    }
    bool waitForText(const QString& expected)
    {
        return QTest::qWaitFor([&] { return text() == expected; }, 10000);
    }

    QList<QByteArray> lines;

private:
    QProcess process_;
};

}  // namespace

TEST(TextTypingX11, TypedTextReachesAnotherProgramExactlyAndWithoutControlKeys)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    LineEditWindow window(server.displayName());
    ASSERT_TRUE(window.waitReady()) << "the line edit did not get the focus";

    TextInserter inserter(std::make_unique<X11TextTyping>(server.displayName()));
    const QString greeting = QString::fromUtf8("héllo 😀");
    ASSERT_TRUE(inserter.insert(greeting));
    EXPECT_TRUE(window.waitForText(greeting)) << window.text().toStdString();

    // Forty units (emoji, accents, capitals and symbols among them) with control characters
    // between: the text arrives whole, the control keys never do.
    const QString forty = QString::fromUtf8(" Ünïcode TEXT, 40 units: a~b|c{d}😀ø\n\tend.\x1b");
    ASSERT_EQ(TextInserter::sanitized(forty).size(), 40);
    ASSERT_TRUE(inserter.insert(forty));
    EXPECT_TRUE(window.waitForText(greeting + TextInserter::sanitized(forty))) << window.text().toStdString();
    EXPECT_FALSE(window.lines.contains("return"));
    EXPECT_FALSE(window.lines.contains("focus lost"));
}
