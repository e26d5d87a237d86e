#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace island {

// The things the island can show. The order is the raw order of allActivities().
enum class IslandActivity {
    media,
    volume,
    brightness,
    battery,
    connectivity,
    transcribe,
    airdrop,
    fileDrop,
    call,
    notification,
    focus,
    calendar,
    shelf,
    system,
    home,
    skin,
    meeting,
    upload,
};

inline constexpr std::size_t kActivityCount = 18;

const std::array<IslandActivity, kActivityCount>& allActivities();

// Weight in arbitration: higher wins.
std::int64_t priority(IslandActivity activity);

// Whether a peek of this activity is drawn as flanks beside the notch.
bool usesNotchHUD(IslandActivity activity);

// The case name, which is also the encoded form and the hashing key.
std::string_view rawValue(IslandActivity activity);

// Exactly the 18 case names, compared case-sensitively.
std::optional<IslandActivity> activityFromRaw(std::string_view raw);

struct DecodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string encode(IslandActivity activity);
// Throws DecodingError for a text that is not one of the case names.
IslandActivity decodeActivity(std::string_view encoded);

// How the island shows itself.
class IslandPresentation {
public:
    enum class Kind { compact, hover, peek, expanded };

    static IslandPresentation compact() { return IslandPresentation(Kind::compact, IslandActivity::media); }
    static IslandPresentation hover() { return IslandPresentation(Kind::hover, IslandActivity::media); }
    static IslandPresentation peek(IslandActivity a) { return IslandPresentation(Kind::peek, a); }
    static IslandPresentation expanded(IslandActivity a) { return IslandPresentation(Kind::expanded, a); }

    Kind kind() const { return kind_; }
    bool isCompact() const { return kind_ == Kind::compact; }
    bool isHover() const { return kind_ == Kind::hover; }
    bool isPeek() const { return kind_ == Kind::peek; }
    bool isExpanded() const { return kind_ == Kind::expanded; }
    // The activity a peek or an expanded island carries; none for the resting presentations.
    std::optional<IslandActivity> activity() const;

    friend bool operator==(const IslandPresentation& a, const IslandPresentation& b);

private:
    IslandPresentation(Kind kind, IslandActivity activity)
        : kind_(kind)
        , activity_(activity)
    {
    }
    Kind kind_;
    IslandActivity activity_;
};

std::string describe(const IslandPresentation& presentation);

// The one arbitration rule over activity priorities.
struct ActivityArbiter {
    // The highest priority wins; among equals the first met. An empty sequence gives the fallback.
    IslandActivity preferred(const std::vector<IslandActivity>& candidates, IslandActivity fallback) const;
    // Whether `candidate` may replace what is shown; an equal priority interrupts.
    bool shouldInterrupt(std::optional<IslandActivity> current, IslandActivity candidate) const;
};

// The one cycling rule of the expanded island.
namespace ExpandedActivityCycle {
std::optional<IslandActivity> next(IslandActivity after, const std::vector<IslandActivity>& in);
}

}  // namespace island

template <>
struct std::hash<island::IslandActivity> {
    std::size_t operator()(island::IslandActivity a) const noexcept
    {
        return std::hash<std::string_view>{}(island::rawValue(a));
    }
};
