#include "platform/DesktopEntryValues.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryValues, TheProgramIsTheExecValuesFirstArgumentInTheMainGroup)
{
    struct Case {
        QByteArray entry;
        std::optional<QString> program;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=Lumeva\nExec=/usr/bin/lumeva %u\n", "/usr/bin/lumeva"},
        {"[Desktop Entry]\n  Exec =  /usr/bin/lumeva\n", "/usr/bin/lumeva"},
        // Quoted, as the install writes a prefix with reserved characters: the string escapes
        // first, then the quoting's.
        {R"([Desktop Entry]
Exec="/opt/My Apps/\\$HOME \\"100%%\\"\\\\lumeva" %u
)",
         R"(/opt/My Apps/$HOME "100%"\lumeva)"},
        {"[Desktop Entry]\nExec=\"/opt/a b\"/lumeva --flag\n", "/opt/a b/lumeva"},
        {"[Desktop Entry]\nExec=/first\nExec=/second\n", "/first"},
        {"[Desktop Action quit]\nExec=/usr/bin/lumeva --quit\n[Desktop Entry]\nName=Lumeva\n", std::nullopt},
        {"Exec=/usr/bin/lumeva\n", std::nullopt},
        {"[Desktop Entry]\nExec=\"/opt/open quote\n", std::nullopt},
        {"[Desktop Entry]\nExec=\n", std::nullopt},
        {"[Desktop Entry]\nExec=   \n", std::nullopt},
        {"[Desktop Entry]\nTryExec=/usr/bin/lumeva\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopEntryValues::execProgram(c.entry), c.program) << c.entry.constData();
}

TEST(DesktopEntryValues, AProgramWrittenAsAnArgumentReadsBackAsItWas)
{
    for (const QString& program :
         {QStringLiteral("/usr/bin/lumeva"), QStringLiteral(R"(/opt/My Apps/$HOME "100%"\lumeva)"),
          QStringLiteral("/tmp/`tick`/%u/%%"), QStringLiteral("/tmp/line\nbreak\ttab\rreturn/lumeva"),
          QStringLiteral("/tmp/trailing space /lumeva "), QStringLiteral("/tmp/\\s/\\n")}) {
        const QByteArray entry =
            "[Desktop Entry]\nExec=" + DesktopEntryValues::execArgument(program).toUtf8() + " %u\n";
        EXPECT_EQ(DesktopEntryValues::execProgram(entry), program) << entry.constData();
    }
}

}  // namespace
