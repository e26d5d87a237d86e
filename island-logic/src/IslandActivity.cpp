#include "IslandCore/IslandActivity.h"

#include <algorithm>

namespace island {
namespace {

struct ActivityTraits {
    IslandActivity activity;
    std::string_view name;
    std::int64_t priority;
    bool notchHUD;
};

// Priorities are a fixed table, not derived from the order of the cases.
constexpr std::array<ActivityTraits, kActivityCount> kTraits{{
    {IslandActivity::media, "media", 40, true},
    {IslandActivity::volume, "volume", 80, true},
    {IslandActivity::brightness, "brightness", 80, true},
    {IslandActivity::battery, "battery", 70, true},
    {IslandActivity::connectivity, "connectivity", 75, true},
    {IslandActivity::transcribe, "transcribe", 65, false},
    {IslandActivity::airdrop, "airdrop", 80, true},
    {IslandActivity::fileDrop, "fileDrop", 35, false},
    {IslandActivity::call, "call", 100, false},
    {IslandActivity::notification, "notification", 85, false},
    {IslandActivity::focus, "focus", 60, true},
    {IslandActivity::calendar, "calendar", 50, false},
    {IslandActivity::shelf, "shelf", 30, false},
    {IslandActivity::system, "system", 10, false},
    {IslandActivity::home, "home", 5, false},
    {IslandActivity::skin, "skin", 15, false},
    {IslandActivity::meeting, "meeting", 88, false},
    {IslandActivity::upload, "upload", 80, false},
}};

const ActivityTraits& traits(IslandActivity a) { return kTraits[static_cast<std::size_t>(a)]; }

}  // namespace

const std::array<IslandActivity, kActivityCount>& allActivities()
{
    static const auto all = [] {
        std::array<IslandActivity, kActivityCount> result{};
        std::transform(kTraits.begin(), kTraits.end(), result.begin(), [](const auto& t) { return t.activity; });
        return result;
    }();
    return all;
}

std::int64_t priority(IslandActivity activity) { return traits(activity).priority; }
bool usesNotchHUD(IslandActivity activity) { return traits(activity).notchHUD; }
std::string_view rawValue(IslandActivity activity) { return traits(activity).name; }

std::optional<IslandActivity> activityFromRaw(std::string_view raw)
{
    for (const auto& t : kTraits) {
        if (t.name == raw) return t.activity;
    }
    return std::nullopt;
}

std::string encode(IslandActivity activity) { return std::string(rawValue(activity)); }

IslandActivity decodeActivity(std::string_view encoded)
{
    if (auto activity = activityFromRaw(encoded)) return *activity;
    throw DecodingError("Cannot initialize IslandActivity from invalid String value " + std::string(encoded));
}

std::optional<IslandActivity> IslandPresentation::activity() const
{
    if (kind_ == Kind::peek || kind_ == Kind::expanded) return activity_;
    return std::nullopt;
}

bool operator==(const IslandPresentation& a, const IslandPresentation& b)
{
    return a.kind_ == b.kind_ && a.activity() == b.activity();
}

std::string describe(const IslandPresentation& p)
{
    switch (p.kind()) {
    case IslandPresentation::Kind::compact: return "compact";
    case IslandPresentation::Kind::hover: return "hover";
    case IslandPresentation::Kind::peek: return "peek(" + encode(*p.activity()) + ")";
    case IslandPresentation::Kind::expanded: return "expanded(" + encode(*p.activity()) + ")";
    }
    return {};
}

IslandActivity ActivityArbiter::preferred(const std::vector<IslandActivity>& candidates, IslandActivity fallback) const
{
    if (candidates.empty()) return fallback;
    IslandActivity best = candidates.front();
    for (IslandActivity a : candidates) {
        if (priority(a) > priority(best)) best = a;
    }
    return best;
}

bool ActivityArbiter::shouldInterrupt(std::optional<IslandActivity> current, IslandActivity candidate) const
{
    return !current || priority(candidate) >= priority(*current);
}

std::optional<IslandActivity> ExpandedActivityCycle::next(IslandActivity after, const std::vector<IslandActivity>& in)
{
    if (in.empty()) return std::nullopt;
    const auto found = std::find(in.begin(), in.end(), after);
    if (found == in.end()) return in.front();
    const auto following = std::next(found);
    return following == in.end() ? in.front() : *following;
}

}  // namespace island
