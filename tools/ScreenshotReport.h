#pragma once

#include <QString>

// The lines a screenshot tool prints, one a state ("NAME: ok", "NAME: mismatch…"), and whether
// any state was a mismatch.
class ScreenshotReport {
public:
    // "NAME: ok", or "NAME: mismatch: PROBLEM" when there is a problem.
    void state(const QString& name, const QString& problem);
    // "NAME: ok" or "NAME: mismatch", then `detail` either way; answers `ok`.
    bool state(const QString& name, bool ok, const QString& detail);

    // What the tool exits with: 1 after any mismatch.
    int exitCode() const { return mismatches_ ? 1 : 0; }

private:
    int mismatches_ = 0;
};
