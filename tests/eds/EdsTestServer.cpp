#include "EdsTestServer.h"

// GIO names a struct field `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <gtest/gtest.h>

namespace {

EdsTestServer* sharedServer = nullptr;

}  // namespace

// Stops the shared server once every test has run.
struct EdsTestServerEnvironment final : ::testing::Environment {
    void TearDown() override
    {
        delete sharedServer;
        sharedServer = nullptr;
    }
};

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new EdsTestServerEnvironment);

}  // namespace

EdsTestServer::EdsTestServer()
    : bus_(std::make_unique<PrivateSessionBus>(PrivateSessionBus::Home::temporary))
    , failure_(bus_->startEvolutionDataServer())
{
    if (failure_) return;
    // The process's session connection, made now on this bus, must not end the process when
    // the bus stops at the end.
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (connection_) g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

EdsTestServer::~EdsTestServer()
{
    if (connection_) g_object_unref(connection_);
    bus_.reset();
}

EdsTestServer& EdsTestServer::shared()
{
    if (!sharedServer) sharedServer = new EdsTestServer;
    return *sharedServer;
}
