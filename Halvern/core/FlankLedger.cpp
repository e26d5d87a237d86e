#include "core/FlankLedger.h"

#include <algorithm>
#include <cmath>

namespace {

// Measured widths get breathing room and stay within sane bounds.
double padFlank(double width, double attachedExtra)
{
    return std::clamp(std::ceil(width + 4 + 14), 40.0, 160.0) + attachedExtra;
}

}  // namespace

bool FlankLedger::keep(std::unordered_map<FlankKey, FlankPair>& kept, const FlankKey& key, double left, double right,
                       bool attached)
{
    const double attachedExtra = attached ? (key.isHUD() ? 10 : 9) : 0;
    const FlankPair padded{padFlank(left, attachedExtra), padFlank(right, attachedExtra)};
    if (const auto found = kept.find(key); found != kept.end()) {
        const FlankPair& stored = found->second;
        if (std::abs(stored.left - padded.left) < 1 && std::abs(stored.right - padded.right) < 1) return false;
    }
    kept[key] = padded;
    return true;
}
