#pragma once

#include "shell/island/CompactAccessoryView.h"
#include "tray/TrayItem.h"

#include <optional>

class AppSettings;
class CloudShareService;
class FlashBoard;
class ProgressRing;
class Scheduler;

// The flash of something that just entered the tray: what kind it is left of the notch, and
// its colour, its source app's icon or its kind's symbol right of it. Follows the flash
// board's tray item; shows nothing while there is none.
class CompactTrayIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactTrayIslandView(const FlashBoard& flashes, FlankLedger& flanks, double notchGapWidth,
                          QWidget* parent = nullptr);

    const std::optional<TrayItem>& item() const { return item_; }

private:
    void refresh();

    const FlashBoard& flashes_;
    std::optional<TrayItem> item_;
};

// A running Drive share: the upload symbol and the name left of the notch; the percentage,
// rolling as it changes, and a ring filled to the fraction right of it. Follows the service's
// uploading phase and shows nothing in any other.
class CompactUploadIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactUploadIslandView(CloudShareService& service, const AppSettings& settings, Scheduler& scheduler,
                            FlankLedger& flanks, double notchGapWidth, QWidget* parent = nullptr);

    IslandLabel* name() const { return name_; }
    IslandLabel* percent() const { return percent_; }
    ProgressRing* ring() const { return ring_; }

private:
    void refresh();

    CloudShareService& service_;
    const AppSettings& settings_;
    Scheduler& scheduler_;
    IslandLabel* name_ = nullptr;
    IslandLabel* percent_ = nullptr;
    ProgressRing* ring_ = nullptr;
};
