#include "settings/PageLooks.h"

#include "settings/ActionRow.h"
#include "settings/SettingsStyle.h"

QColor toneColor(StatusRowLook::Tone tone)
{
    switch (tone) {
    case StatusRowLook::Tone::positive: return SettingsStyle::accent();
    case StatusRowLook::Tone::good: return QColor::fromRgbF(0.24f, 0.78f, 0.42f);
    case StatusRowLook::Tone::warning: return QColor::fromRgbF(1.0f, 0.62f, 0.04f);
    case StatusRowLook::Tone::neutral: break;
    }
    return SettingsStyle::secondaryText();
}

ActionRow* makeStatusRow(const StatusRowLook& look, bool divider, std::function<void()> action)
{
    auto* row = new ActionRow(look.symbol, toneColor(look.tone), look.title, look.subtitle, look.buttonTitle, divider,
                              std::move(action));
    row->button()->setVisible(!look.buttonTitle.isEmpty());
    return row;
}

void showStatus(ActionRow& row, const StatusRowLook& look)
{
    row.setSymbol(look.symbol, toneColor(look.tone));
    row.setTitle(look.title);
    row.setSubtitle(look.subtitle);
    row.button()->setTitle(look.buttonTitle);
    row.button()->setVisible(!look.buttonTitle.isEmpty());
}
