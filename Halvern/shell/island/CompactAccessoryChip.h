#pragma once

#include "core/CompactAccessory.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class CompactFlanks;
class IslandLabel;
class ModelFlanks;

// What the compact island shows for an accessory that has no view of its own yet (those of
// other subsystems): a symbol left of the notch and a short label right of it, from the
// model's own data.
struct AccessoryChip {
    QString symbol;  // empty: no symbol
    QColor symbolColor;
    QString label;  // empty: no text
    QColor labelColor;

    friend bool operator==(const AccessoryChip&, const AccessoryChip&) = default;
};

// The chip of an accessory now; none when the model lacks what it would show (no active
// call, no upload in flight, ...), and for the accessories with views of their own
// (none, media, and those of CompactAccessoryViews.h).
std::optional<AccessoryChip> accessoryChip(CompactAccessory accessory, AppModel& model);

// The compact view of such an accessory: the chip inside `CompactFlanks`, following the data
// it shows. Without data it shows nothing and measures nothing, so the island keeps the size
// the accessory's shoulders give it.
class CompactAccessoryChip final : public QWidget {
    Q_OBJECT
public:
    CompactAccessoryChip(AppModel& model, CompactAccessory accessory, double notchGapWidth, QWidget* parent = nullptr);

    const std::optional<AccessoryChip>& chip() const { return chip_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followSources();
    void refresh();

    AppModel& model_;
    ModelFlanks* ledger_;
    CompactAccessory accessory_;
    double notchGapWidth_;
    std::optional<AccessoryChip> chip_;
    CompactFlanks* flanks_ = nullptr;
    IslandLabel* symbol_ = nullptr;
    IslandLabel* label_ = nullptr;
};
