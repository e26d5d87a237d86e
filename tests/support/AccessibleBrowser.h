#pragma once

#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <list>
#include <optional>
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
    // `chromiumWithoutControl` is Chromium as its own desktop entry starts it, before browser
    // control is granted: without the switch that shows its insides on the bus.
    enum class Program { chromium, chromiumWithoutControl, firefox, qtClient };

    // Pages as (file name, HTML); `arguments` go to the browser before the pages (switches, or
    // addresses opened in tabs before theirs).
    explicit AccessibleBrowser(const QList<std::pair<QString, QByteArray>>& pages, Program program = Program::chromium,
                               const QStringList& arguments = {});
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
    // Another process of the same browser on the same desktop, in a profile of its own (as a
    // second profile or a --user-data-dir starts one), showing `pages`: its process, or 0 when
    // it did not start.
    qint64 startAnother(const QList<std::pair<QString, QByteArray>>& pages);
    // Quits the browser and starts it again on its profile and pages, as the user does when the
    // skin asks, and as the desktop entries of browser control start it (Chromium with its
    // switch): whether it started again, as another process.
    bool restart();

private:
    // Starts everything; the failure's message, or empty.
    QString start(const QList<std::pair<QString, QByteArray>>& pages, Program program, const QString& qtProgram = {});

    // The arguments that start the browser on `profile` showing `pages` (written now); none when
    // a file could not be written.
    std::optional<QStringList> argumentsFor(const QString& profile, const QList<std::pair<QString, QByteArray>>& pages);
    bool launch(QProcess& process, const QStringList& arguments);

    PrivateXServer x_;
    PrivateSessionBus bus_;
    QTemporaryDir dir_;
    QProcess launcher_;
    QProcess browser_;
    std::list<QProcess> others_;
    Program program_ = Program::chromium;
    QStringList extraArguments_;
    QList<std::pair<QString, QByteArray>> pages_;
    QString executable_;
    QStringList arguments_;
    QProcessEnvironment environment_;
    QString error_;
    QByteArray output_;
    std::optional<QByteArray> previousAtspiAddress_;
};
