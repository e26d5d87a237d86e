#pragma once

#include "support/PrivateSessionBus.h"

#include <QString>

#include <memory>
#include <optional>

typedef struct _GDBusConnection GDBusConnection;

// The desktop's calendar and address book servers on a private bus with a temporary home,
// shared by the tests of one program: started at the first test that asks and stopped when
// the program's tests end. GDBus keeps one session connection per process, and the servers'
// client libraries keep it: one server for all keeps them on the bus they first met.
class EdsTestServer final {
public:
    // The running server, or why it could not start (the servers are not installed, say).
    static EdsTestServer& shared();

    std::optional<QString> failure() const { return failure_; }
    // The servers' home: their files are under data/, config/ and cache/ there.
    QString home() const { return bus_->homePath(); }

private:
    EdsTestServer();
    ~EdsTestServer();
    friend struct EdsTestServerEnvironment;

    std::unique_ptr<PrivateSessionBus> bus_;
    std::optional<QString> failure_;
    GDBusConnection* connection_ = nullptr;  // the process's session connection, held
};
