#include "settings/SettingsPage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace {

struct NameCase {
    const char16_t* name;
    std::optional<SettingsPage> page;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << QString::fromUtf16(c.name).toStdString() << '"'; }

class SettingsPageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SettingsPageNameTest, MapsCurrentAndOlderNamesExactly)
{
    EXPECT_EQ(settingsPageFromName(QStringView(GetParam().name)), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SettingsPageNameTest,
    ::testing::Values(NameCase{u"sound", SettingsPage::systemHUD}, NameCase{u"display", SettingsPage::systemHUD},
                      NameCase{u"battery", SettingsPage::systemHUD}, NameCase{u"connectivity", SettingsPage::systemHUD},
                      NameCase{u"focusTimer", SettingsPage::calendar}, NameCase{u"skins", SettingsPage::apps},
                      NameCase{u"sharing", SettingsPage::tray}, NameCase{u"fileTray", SettingsPage::tray},
                      NameCase{u"downloads", SettingsPage::tray}, NameCase{u"download", std::nullopt},
                      NameCase{u"tray", SettingsPage::tray}, NameCase{u"Tray", std::nullopt},
                      NameCase{u"tray ", std::nullopt}, NameCase{u"", std::nullopt},
                      NameCase{u"lockscreen", std::nullopt}, NameCase{u"lockScreen", SettingsPage::lockScreen}),
    [](const auto& info) {
        // Test names allow letters and digits only.
        std::string name = "n" + std::to_string(info.index) + "_";
        for (char c : QString::fromUtf16(info.param.name).toStdString()) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

TEST(SettingsPageTest, EveryPageRoundTripsThroughItsRawValueAndNameInSidebarOrder)
{
    const auto& pages = allSettingsPages();
    EXPECT_EQ(pages.front(), SettingsPage::general);
    EXPECT_EQ(pages.back(), SettingsPage::about);
    for (SettingsPage page : pages) {
        SCOPED_TRACE(rawValue(page).toStdString());
        EXPECT_EQ(settingsPageFromRaw(rawValue(page)), page);
        EXPECT_EQ(settingsPageFromName(rawValue(page)), page);
        EXPECT_FALSE(title(page).isEmpty());
    }
    // Older names are accepted by name only, never as raw values.
    EXPECT_EQ(settingsPageFromRaw(u"sound"), std::nullopt);
    EXPECT_EQ(rawValue(SettingsPage::systemHUD), "systemHUD");
    EXPECT_EQ(title(SettingsPage::calendar), "Calendar & Focus");
}

}  // namespace
