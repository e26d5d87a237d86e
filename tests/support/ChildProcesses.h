#pragma once

class QProcess;

// Programs a test starts: ended with the test's process should it crash before stopping them,
// and stopped the same way by every fixture.
void endWithThisProcess(QProcess& process);
// Asks `process` to end, and kills it when it does not within five seconds.
void stopChild(QProcess& process);
