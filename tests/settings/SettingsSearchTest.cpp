#include "settings/SettingsSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum SettingsPage;

struct SearchCase {
    const char16_t* query;
    std::vector<SettingsPage> pages;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << QString::fromUtf16(c.query).toStdString() << '"'; }

class SettingsSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SettingsSearchTest, ListsTheMatchingPagesInSidebarOrder)
{
    EXPECT_EQ(SettingsSearch::matchingPages(QStringView(GetParam().query)), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Queries, SettingsSearchTest,
                         ::testing::Values(SearchCase{u"", {}}, SearchCase{u"   ", {}},
                                           // Capitals and blanks around the query do not matter.
                                           SearchCase{u" FOCUS ", {systemHUD, calendar}},
                                           SearchCase{u"microphone", {permissions, systemHUD, transcribe}},
                                           SearchCase{u"zoom", {messages}},
                                           SearchCase{u"calendar", {permissions, calendar}},
                                           // The query is one piece: two blanks match no page's text.
                                           SearchCase{u"general  launch", {}},
                                           // Titles count as well as keywords, with the blank between them.
                                           SearchCase{u"tray & sharing tray", {tray}},
                                           SearchCase{u"about about", {about}},
                                           // Tabs and every kind of space are trimmed, a line break is not.
                                           SearchCase{u"\tzoom\u00A0", {messages}},
                                           SearchCase{u"\u2003zoom\u3000", {messages}}, SearchCase{u"zoom\n", {}}));

TEST(SettingsSearchTrimTest, KeepsInnerSpaceAndLineBreaks)
{
    EXPECT_EQ(SettingsSearch::trimHorizontalSpace(u"\t a  b \u00A0"), QStringLiteral("a  b"));
    EXPECT_EQ(SettingsSearch::trimHorizontalSpace(u"\na\n"), QStringLiteral("\na\n"));
}

}  // namespace
