#include "foundation/SettingsIni.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every kind of value the app and its services keep: a file Qt's settings wrote reads the same
// here, and a value written here is the very text Qt writes for it.
TEST(SettingsIni, ReadsAndWritesTheTextQtsSettingsDo)
{
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QVariant>> cases = {
        {"hoverHaptic", false},
        {"activityDuration", 3.8},
        {"weatherLatitude", -47.375},
        {"tiny", 1e-300},
        {"count", 42},
        {"big", qint64(1) << 40},
        {"islandTheme", QStringLiteral("Zürich, \"Old Town\"")},
        {"spaces", QStringLiteral("  both ends  ")},
        {"specials", QStringLiteral("a;b=c\\d")},
        {"at", QStringLiteral("@home")},
        {"controls", QStringLiteral("tab\tline\nbell\a\x7f\x01x")},
        {"nul", QStringLiteral("@nul") + QChar(0) + QStringLiteral("7")},
        {"emoji", QStringLiteral("😀 ok")},
        {"empty", QString()},
        {"list", QStringList{"org.a", "org.b, c", " padded "}},
        {"one", QStringList{"solo"}},
        {"none", QStringList{}},
        {"atList", QStringList{"@a", "b"}},
        {"bytes", QByteArray("\x00\x01\xff)\\\"", 6)},
        {"map", QVariantMap{{"org.example.Agent", "tokens"}, {"b", "z"}}},
        {"group/nested key", "x"},
        {"General/odd", 1},
        {QStringLiteral("ümlaut key"), "v"},
        {"invalid", QVariant()},
    };
    int n = 0;
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key.toStdString());
        const QString path = dir.filePath(QStringLiteral("qt-%1.ini").arg(++n));
        QSettings(path, QSettings::IniFormat).setValue(key, value);
        const QByteArray qtText = contentOf(path);
        // Read from a copy: Qt's settings keep what they wrote to a file in memory.
        QFile::copy(path, path + ".copy");
        const QVariant qtReading = QSettings(path + ".copy", QSettings::IniFormat).value(key);

        const SettingsIni read = SettingsIni::parse(qtText);
        EXPECT_TRUE(read.parsed());
        EXPECT_EQ(read.values().keys(), QStringList{key});
        EXPECT_EQ(read.values().value(key), qtReading);
        EXPECT_EQ(SettingsIni().withValues({{key, value}}, {key}), qtText);
    }
}

// Saving rewrites only what changed: a hand-made line (a comment, odd spacing, a quote never
// closed) stays byte for byte, and a quote left open does not swallow the lines after it.
TEST(SettingsIni, KeepsEveryLineItDidNotChange)
{
    const QByteArray text =
        "; kept by hand\n"
        "[General]\n"
        "hoverHaptic = false\n"
        "islandTheme=\"midnight\n"
        "weatherCityName=Bern\n"
        "calendarSourcePaths=/a, /b\r\n"
        "doubled=1\n"
        "doubled=2\n"
        "\n"
        "[Other]\n"
        "x=1 ; a note\n";
    const SettingsIni ini = SettingsIni::parse(text);
    ASSERT_TRUE(ini.parsed());
    EXPECT_EQ(ini.values().value("hoverHaptic"), QStringLiteral("false"));
    EXPECT_EQ(ini.values().value("islandTheme"), QStringLiteral("midnight"));
    EXPECT_EQ(ini.values().value("weatherCityName"), QStringLiteral("Bern"));
    EXPECT_EQ(ini.values().value("calendarSourcePaths"), (QStringList{"/a", "/b"}));
    EXPECT_EQ(ini.values().value("doubled"), QStringLiteral("2"));
    EXPECT_EQ(ini.values().value("Other/x"), QStringLiteral("1"));
    EXPECT_EQ(ini.withValues(ini.values(), {}), text);

    SettingsIni::Values values = ini.values();
    values.insert("weatherCityName", QStringLiteral("Zürich"));
    values.insert("doubled", 3);
    values.insert("showPercentages", false);
    values.insert("Other/y", 2);
    values.insert("New/z", QStringList{"a", "b"});
    values.remove("calendarSourcePaths");
    const QSet<QString> changed{"weatherCityName", "doubled", "showPercentages",
                                "Other/y",         "New/z",   "calendarSourcePaths"};
    EXPECT_EQ(ini.withValues(values, changed),
              "; kept by hand\n"
              "[General]\n"
              "hoverHaptic = false\n"
              "islandTheme=\"midnight\n"
              "weatherCityName=Z\xc3\xbcrich\n"
              "doubled=3\n"
              "showPercentages=false\n"
              "\n"
              "[Other]\n"
              "x=1 ; a note\n"
              "y=2\n"
              "\n"
              "[New]\n"
              "z=a, b\n");
}

// Lines that are no INI at all make the file one the app won't save over.
TEST(SettingsIni, TellsAFileItCannotParse)
{
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"", true},
        {"[General]\n; note\n\na=1", true},
        {"\xef\xbb\xbf[General]\na=1\n", true},
        {"[General\na=1\n", false},
        {"just words\n", false},
        {QByteArray(100, '\0'), false},
    };
    for (const auto& [text, parsed] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(SettingsIni::parse(text).parsed(), parsed);
    }
}

}  // namespace
