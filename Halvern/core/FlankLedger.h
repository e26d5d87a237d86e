#pragma once

#include "core/CompactAccessory.h"

#include <QObject>

#include <unordered_map>

// Where compact flanks report the natural widths of their sides, and read the pair kept for
// their key (a compact accessory or a HUD peek), which the island widens to fit.
class FlankLedger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void report(const FlankKey& key, double left, double right) = 0;
    virtual const std::unordered_map<FlankKey, FlankPair>& measured() const = 0;

    // Keeps `left` and `right` under `key` in `kept` with the room a flank gets around its
    // content (more on an island attached to the notch), within sane bounds. Whether that
    // changed a width by a pixel or more; a smaller change keeps the pair as it was.
    static bool keep(std::unordered_map<FlankKey, FlankPair>& kept, const FlankKey& key, double left, double right,
                     bool attached);

signals:
    // A kept pair changed.
    void changed();
};
