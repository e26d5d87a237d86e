#include "agents/AgentInstallation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A home folder and a search path as a user's machine has them: `bin` holds the commands.
struct Machine {
    QTemporaryDir root;
    QString home() const { return root.filePath("home"); }
    QString bin() const { return root.filePath("bin"); }

    Machine()
    {
        QDir().mkpath(home());
        QDir().mkpath(bin());
    }
    void installCommand(const QString& name, bool executable = true)
    {
        QFile file(QDir(bin()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    }
};

}  // namespace

TEST(AgentInstallation, AnAgentIsInstalledByItsCommandOrItsLogFolder)
{
    Machine machine;
    EXPECT_FALSE(AgentInstallation::isInstalled(AgentSource::claude, machine.home(), {machine.bin()}));
    EXPECT_FALSE(AgentInstallation::isInstalled(AgentSource::codex, machine.home(), {machine.bin()}));

    // Claude ran here (its session logs), though its command is not on the path.
    QDir(machine.home()).mkpath(".claude/projects/-home-sam-code");
    EXPECT_TRUE(AgentInstallation::isInstalled(AgentSource::claude, machine.home(), {machine.bin()}));
    // A file that is not executable is not a command; an executable one is.
    machine.installCommand("codex", false);
    EXPECT_FALSE(AgentInstallation::isInstalled(AgentSource::codex, machine.home(), {machine.bin()}));
    machine.installCommand("antigravity");
    EXPECT_TRUE(AgentInstallation::isInstalled(AgentSource::antigravity, machine.home(), {machine.bin()}));
    // Only the folders named are searched: an empty path finds no command.
    EXPECT_FALSE(AgentInstallation::isInstalled(AgentSource::antigravity, machine.home(), {}));
    // A log "folder" that is a file does not count.
    QDir(machine.home()).mkpath(".codex");
    QFile stray(QDir(machine.home()).filePath(".codex/sessions"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_FALSE(AgentInstallation::isInstalled(AgentSource::codex, machine.home(), {machine.bin()}));
}
