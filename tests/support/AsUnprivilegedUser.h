#pragma once

#include <QString>

// The test that is running, run again in a child process as the user "nobody" (uid 65534,
// without groups), for what root may do anyway, such as writing to any folder: a test run as
// root hands its body to the child. The child runs this one test of the same program.
struct UnprivilegedRun {
    // Why the child could not run, for a skip; empty when it ran.
    QString cannotRun;
    bool passed = false;
    // What the child printed.
    QString output;
};
UnprivilegedRun runThisTestAsNobody();
