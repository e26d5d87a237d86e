#pragma once

#include "core/FlankLedger.h"

// A flank ledger of its own, for a compact view shown apart from the island.
class KeptFlanks final : public FlankLedger {
public:
    void report(const FlankKey& key, double left, double right) override
    {
        if (keep(kept_, key, left, right, attached)) emit changed();
    }
    const std::unordered_map<FlankKey, FlankPair>& measured() const override { return kept_; }

    bool attached = true;  // as on an island hanging from the notch

private:
    std::unordered_map<FlankKey, FlankPair> kept_;
};
