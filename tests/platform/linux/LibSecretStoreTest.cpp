#include "platform/SecretStore.h"
#include "platform/linux/LibSecretStore.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Talks to a real Secret Service: a keyring daemon on a session bus of the test's own, so the
// user's keyring is never touched.
class LibSecretStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = std::make_unique<PrivateSessionBus>();
        skipReason = bus->isRunning() ? bus->startSecretService().value_or(QString()) : bus->error();
    }

    static void TearDownTestSuite()
    {
        // Let go of the bus before it goes away.
        LibSecretStore::disconnect();
        bus.reset();
    }

    void SetUp() override
    {
        if (!skipReason.isEmpty()) GTEST_SKIP() << "no Secret Service to test with: " << skipReason.toStdString();
    }

    static inline std::unique_ptr<PrivateSessionBus> bus;
    static inline QString skipReason;
    LibSecretStore store;
};

TEST_F(LibSecretStoreTest, StoresReadsReplacesAndRemovesASecret)
{
    const QString service = "com.lumeva.test";
    EXPECT_EQ(store.read(service, "account").status, SecretLookup::Status::missing);

    ASSERT_EQ(store.write(service, "account", "first secret, ünïcode"), std::nullopt);
    ASSERT_EQ(store.write(service, "other-account", "unrelated"), std::nullopt);
    SecretLookup lookup = store.read(service, "account");
    EXPECT_EQ(lookup.status, SecretLookup::Status::found);
    EXPECT_EQ(lookup.value, "first secret, ünïcode");

    ASSERT_EQ(store.write(service, "account", "second"), std::nullopt);
    EXPECT_EQ(store.read(service, "account").value, "second");

    ASSERT_EQ(store.remove(service, "account"), std::nullopt);
    EXPECT_EQ(store.read(service, "account").status, SecretLookup::Status::missing);
    EXPECT_EQ(store.remove(service, "account"), std::nullopt) << "removing what is not there succeeds";
    EXPECT_EQ(store.read(service, "other-account").value, "unrelated");
}

}  // namespace
