#pragma once

#include "core/FlankLedger.h"

class AppModel;

// The model's flank widths as a ledger: reports go to the model, which keeps them and widens the
// island to fit.
class ModelFlanks final : public FlankLedger {
    Q_OBJECT
public:
    explicit ModelFlanks(AppModel& model, QObject* parent = nullptr);

    void report(const FlankKey& key, double left, double right) override;
    const std::unordered_map<FlankKey, FlankPair>& measured() const override;

private:
    AppModel& model_;
};
