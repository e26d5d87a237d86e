#pragma once

#include <QString>

#include <optional>
#include <vector>

// What a line of island text shows of a number, apart from the label that draws it.

// How a changing number rolls from one text to the next: the characters are paired from the
// right (so units and decimal points stay put while a number gains a digit), and only the
// positions whose character differs move; the rest stand still.
namespace NumericRoll {
// For each character of `to`, whether it differs from the one of `from` at the same distance
// from the end (or there is none there).
std::vector<bool> changed(const QString& from, const QString& to);
}  // namespace NumericRoll

// A level from 0 to 1 as the island shows it: level × 100 rounded to a whole number (halves
// away from zero, not clamped) and a percent sign; an absent level reads 0%.
QString percentText(std::optional<double> level);
