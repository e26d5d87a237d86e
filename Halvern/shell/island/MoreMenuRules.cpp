#include "shell/island/MoreMenuRules.h"

using island::IslandActivity;

std::vector<IslandMenuRow> moreMenuRows(const MoreMenuState& state)
{
    const IslandMenuRow nowPlaying =
        IslandMenuRow::select(QStringLiteral("Now Playing"), QStringLiteral("play.fill"), IslandActivity::media);
    std::vector<IslandMenuRow> rows;
    if (state.locked) {
        if (state.playing) rows.push_back(nowPlaying);
        rows.push_back(IslandMenuRow::collapse());
        return rows;
    }
    rows.push_back(IslandMenuRow::select(QStringLiteral("Home"), QStringLiteral("house.fill"), IslandActivity::home));
    if (state.playing) rows.push_back(nowPlaying);
    rows.push_back(IslandMenuRow::select(QStringLiteral("Focus"), QStringLiteral("timer"), IslandActivity::focus));
    if (state.hasEvents) {
        rows.push_back(
            IslandMenuRow::select(QStringLiteral("Calendar"), QStringLiteral("calendar"), IslandActivity::calendar));
    }
    if (state.hasMessages) {
        rows.push_back(IslandMenuRow::select(QStringLiteral("Messages"), QStringLiteral("bubble.left.fill"),
                                             IslandActivity::notification));
    }
    if (state.hasTrayItems) {
        rows.push_back(
            IslandMenuRow::select(QStringLiteral("Tray"), QStringLiteral("tray.full.fill"), IslandActivity::shelf));
    }
    rows.insert(rows.end(), {IslandMenuRow::divider(), IslandMenuRow::collapse(), IslandMenuRow::divider(),
                             IslandMenuRow::settings(), IslandMenuRow::quit()});
    return rows;
}
