#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

// How starting a python3-dbusmock went: no error once it runs. `missing` only when python3 or
// its dbusmock module is not installed (tools/setup.sh installs it): the test is then skipped.
// Any other failure to start (a bad template, a crash) is an error the test fails on.
struct DBusMockStart {
    QString error;
    bool missing = false;

    bool ok() const { return error.isEmpty(); }
};

// Starts python3-dbusmock in `process` with `arguments` (what follows "-m dbusmock") against the
// private bus at `busAddress`, which stands for both its session and its system bus, and waits
// until `service` has an owner as `watch` (a connection to that bus) sees it.
DBusMockStart startDBusMock(QProcess& process, const QString& busAddress, const QString& service,
                            const QStringList& arguments, const QDBusConnection& watch);

// The arguments of each call the mock's object at `path` took of `method`, oldest first, as its
// call log has them; none when the mock does not answer.
QList<QVariantList> mockMethodCalls(const QDBusConnection& bus, const QString& service, const QString& path,
                                    const QString& method);

// Ends the mock, if it runs: its names lose their owner. False when it would not end.
bool stopDBusMock(QProcess& process);
