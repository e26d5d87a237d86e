#pragma once

#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

// Debian's Chromium or Firefox ESR on an X server, a session bus and an accessibility bus of the
// test's own (the bus switched on before the browser starts, Chromium started with its
// accessibility switch), in a profile of its own, showing local pages the test writes, each in
// a tab, the first in front. It asks no host: the pages are files, and the browser's own
// background traffic is switched off.
// Starting it points this process at the private buses (DBUS_SESSION_BUS_ADDRESS and
// AT_SPI_BUS_ADDRESS); destroying it stops everything it started and restores them.
class AccessibleBrowser final {
public:
    enum class Program { chromium, firefox, qtClient };

    // Pages as (file name, HTML).
    explicit AccessibleBrowser(const QList<std::pair<QString, QByteArray>>& pages, Program program = Program::chromium);
    // Another program instead of a browser, on the same private desktop: a Qt program of the
    // tests' own, with Qt's switch for the accessibility bus on. Its standard output is kept.
    struct QtProgram {
        QString path;
    };
    explicit AccessibleBrowser(const QtProgram& program);
    ~AccessibleBrowser();
    AccessibleBrowser(const AccessibleBrowser&) = delete;
    AccessibleBrowser& operator=(const AccessibleBrowser&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why it did not start (for the skip message); empty when it runs.
    QString error() const { return error_; }
    qint64 processID() const { return browser_.processId(); }
    QUrl pageUrl(const QString& fileName) const;
    QByteArray displayName() const { return x_.displayName(); }
    // The browser's own settings folder.
    QString profile() const { return dir_.filePath("profile"); }
    // What the Qt program wrote to its standard output so far.
    QByteArray output() { return output_ += browser_.readAllStandardOutput(); }
    // Whether the program still runs.
    bool isAlive() const { return browser_.state() != QProcess::NotRunning; }

private:
    // Starts everything; the failure's message, or empty.
    QString start(const QList<std::pair<QString, QByteArray>>& pages, Program program, const QString& qtProgram = {});

    PrivateXServer x_;
    PrivateSessionBus bus_;
    QTemporaryDir dir_;
    QProcess launcher_;
    QProcess browser_;
    QString error_;
    QByteArray output_;
    std::optional<QByteArray> previousAtspiAddress_;
};
