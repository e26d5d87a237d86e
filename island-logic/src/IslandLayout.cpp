#include "IslandCore/IslandLayout.h"

#include <algorithm>

namespace island::IslandLayout {
namespace {

constexpr double kMinRestingHeight = 34;
constexpr double kMaxRestingHeight = 44;
constexpr double kHoverGrowth = 14;
constexpr double kBareHoverHeight = 40;
constexpr double kHUDMargin = 6;
constexpr double kHomePeekWidening = 44;
constexpr double kHomePeekDrop = 58;
constexpr IslandDimensions kNotificationPeek{392, 64};
constexpr IslandDimensions kCardPeek{350, 56};

constexpr double kSkinAppPanel = 116;
constexpr double kBatteryStrip = 32;
constexpr double kUploadLink = 120;
constexpr double kGreetingLine = 16;

// The calendar card: the access prompt, or the imminent meeting's banner above up to four
// event rows (the empty line when there is neither).
constexpr double kCalendarAccessPrompt = 64;
constexpr double kImminentMeetingBanner = 60;
constexpr double kCalendarEmptyLine = 40;
constexpr long kMaxCalendarRows = 4;
constexpr double kCalendarRowHeight = 36;
constexpr double kCalendarRowSpacing = 8;
constexpr double kCalendarRowsPadding = 12;

// The message card: one row of its list (a one-line message and the spacing under it) for each
// message beyond the first, up to three rows; more scroll. The empty state fits in one row's card.
constexpr long kMaxMessageRows = 3;
constexpr double kMessageRowPitch = 55;

double messageCardHeight(const ExtraHeightInputs& inputs)
{
    return kMessageRowPitch * static_cast<double>(std::clamp(inputs.messages, 1L, kMaxMessageRows) - 1);
}

double calendarCardHeight(const ExtraHeightInputs& inputs)
{
    if (!inputs.calendarFullAccess) return kCalendarAccessPrompt;
    const double banner = inputs.imminentMeeting ? kImminentMeetingBanner : 0;
    if (inputs.otherCalendarEvents <= 0) return inputs.imminentMeeting ? banner : kCalendarEmptyLine;
    const auto rows = static_cast<double>(std::min(inputs.otherCalendarEvents, kMaxCalendarRows));
    return banner + kCalendarRowHeight * rows + kCalendarRowSpacing * (rows - 1) + kCalendarRowsPadding;
}

}  // namespace

double defaultFlankWidth(IslandActivity activity)
{
    switch (activity) {
    case IslandActivity::media: return 124;
    case IslandActivity::volume:
    case IslandActivity::brightness: return 220;
    case IslandActivity::battery: return 184;
    case IslandActivity::connectivity: return 228;
    case IslandActivity::airdrop: return 92;
    case IslandActivity::focus: return 132;
    default: return 0;
    }
}

IslandDimensions expandedSize(IslandActivity activity)
{
    switch (activity) {
    case IslandActivity::media:
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity:
    case IslandActivity::system: return {470, 184};
    case IslandActivity::transcribe: return {470, 150};
    case IslandActivity::airdrop:
    case IslandActivity::skin: return {470, 180};
    case IslandActivity::fileDrop:
    case IslandActivity::home: return {470, 196};
    case IslandActivity::call: return {470, 146};
    case IslandActivity::notification: return {470, 154};  // one message: more grow it (extraHeight)
    case IslandActivity::focus: return {470, 204};
    case IslandActivity::calendar: return {470, 112};
    case IslandActivity::shelf: return {732, 278};
    case IslandActivity::meeting: return {470, 192};
    case IslandActivity::upload: return {470, 136};
    }
    return {470, 184};
}

IslandDimensions dimensions(const IslandPresentation& presentation, double compactWidth, double notchHeight,
                            std::optional<double> accessoryShoulder, std::optional<FlankWidths> flanks)
{
    const double clampedHeight = std::clamp(notchHeight, kMinRestingHeight, kMaxRestingHeight);

    // Flanks take precedence over the shoulder.
    std::optional<double> extraWidth;
    if (flanks) {
        extraWidth = flanks->sum();
    } else if (accessoryShoulder) {
        extraWidth = 2 * *accessoryShoulder;
    }

    switch (presentation.kind()) {
    case IslandPresentation::Kind::compact:
        if (extraWidth) return {compactWidth + *extraWidth, clampedHeight};
        return {compactWidth, kMinRestingHeight};
    case IslandPresentation::Kind::hover:
        if (extraWidth) return {compactWidth + *extraWidth + kHoverGrowth, clampedHeight};
        return {compactWidth + kHoverGrowth, kBareHoverHeight};
    case IslandPresentation::Kind::peek: {
        const IslandActivity activity = *presentation.activity();
        if (usesNotchHUD(activity)) {
            const double flankSum = flanks ? flanks->sum() : defaultFlankWidth(activity);
            return {compactWidth + flankSum + kHUDMargin, clampedHeight};
        }
        if (activity == IslandActivity::home) {
            return {compactWidth + kHomePeekWidening, clampedHeight + kHomePeekDrop};
        }
        if (activity == IslandActivity::notification) return kNotificationPeek;
        return kCardPeek;
    }
    case IslandPresentation::Kind::expanded: return expandedSize(*presentation.activity());
    }
    return {compactWidth, kMinRestingHeight};
}

double extraHeight(const ExtraHeightInputs& inputs)
{
    const IslandPresentation& p = inputs.presentation;
    if (p == IslandPresentation::expanded(IslandActivity::skin)) {
        if (!inputs.agentDisplayed) return kSkinAppPanel;
        return std::clamp(inputs.agentPromptGrowth, 0.0, maxAgentPromptGrowth);
    }
    if (p == IslandPresentation::peek(IslandActivity::connectivity)) {
        return inputs.deviceBatteryKnown ? kBatteryStrip : 0;
    }
    if (p == IslandPresentation::expanded(IslandActivity::upload)) return inputs.uploadCompleted ? kUploadLink : 0;
    if (p == IslandPresentation::peek(IslandActivity::home)) return kGreetingLine;
    if (p == IslandPresentation::expanded(IslandActivity::calendar)) return calendarCardHeight(inputs);
    if (p == IslandPresentation::expanded(IslandActivity::notification)) return messageCardHeight(inputs);
    return 0;
}

}  // namespace island::IslandLayout
