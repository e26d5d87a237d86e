#include "AsUnprivilegedUser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

UnprivilegedRun runThisTestAsNobody()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString program = QCoreApplication::applicationFilePath();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    });
    child.start(program, {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    UnprivilegedRun run;
    if (!child.waitForStarted(10000)) {
        run.cannotRun = QStringLiteral("the user nobody cannot run %1 (%2): a folder above it is closed to others")
                            .arg(program, child.errorString());
        return run;
    }
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(QLatin1String("[  PASSED  ] 1 test."));
    return run;
}
