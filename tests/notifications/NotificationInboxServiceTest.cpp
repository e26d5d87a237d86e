#include "notifications/NotificationInboxService.h"

#include <gtest/gtest.h>

namespace {

IslandNotification received(double at, const QString& sender = QStringLiteral("Anna"))
{
    IslandNotification notification;
    notification.id = QUuid::createUuid();
    notification.sender = sender;
    notification.receivedAtContinuous = at;
    return notification;
}

QStringList senders(const NotificationInboxService& inbox)
{
    QStringList result;
    for (const IslandNotification& entry : inbox.notifications()) result.append(entry.sender);
    return result;
}

TEST(NotificationInboxService, InsertsNewestFirstAndAnnouncesAfterInserting)
{
    NotificationInboxService inbox;
    EXPECT_EQ(inbox.latest(), std::nullopt);
    QStringList heardWithLatest;
    QObject::connect(&inbox, &NotificationInboxService::incoming, [&](const IslandNotification& entry) {
        heardWithLatest.append(entry.sender + "/" + inbox.latest()->sender);
    });

    inbox.insert(received(1, "first"));
    inbox.insert(received(2, "second"));
    EXPECT_EQ(senders(inbox), (QStringList{"second", "first"}));
    EXPECT_EQ(heardWithLatest, (QStringList{"first/first", "second/second"}));
}

TEST(NotificationInboxService, KeepsAtMostTwentyEntriesDroppingTheOldest)
{
    NotificationInboxService inbox;
    for (int i = 0; i < 25; ++i) inbox.insert(received(i, QString::number(i)));
    ASSERT_EQ(inbox.notifications().size(), NotificationInboxService::capacity);
    EXPECT_EQ(inbox.notifications().first().sender, QStringLiteral("24"));
    EXPECT_EQ(inbox.notifications().last().sender, QStringLiteral("5"));
}

TEST(NotificationInboxService, PruningRemovesOnlyEntriesStrictlyOlderThanTheLimit)
{
    NotificationInboxService inbox;
    EXPECT_FALSE(inbox.pruneExpired(10, 100));

    inbox.insert(received(89, "aged 11"));
    inbox.insert(received(90, "aged 10"));
    inbox.insert(received(95, "aged 5"));
    int published = 0;
    QObject::connect(&inbox, &NotificationInboxService::notificationsChanged, [&] { ++published; });

    EXPECT_TRUE(inbox.pruneExpired(10, 100));
    EXPECT_EQ(senders(inbox), (QStringList{"aged 5", "aged 10"}));
    EXPECT_FALSE(inbox.pruneExpired(10, 100));
    EXPECT_EQ(published, 1);
}

TEST(NotificationInboxService, RemovesByIdentity)
{
    NotificationInboxService inbox;
    const IslandNotification a = received(1, "a"), b = received(2, "b");
    inbox.insert(a);
    inbox.insert(b);
    inbox.remove(QUuid::createUuid());
    EXPECT_EQ(senders(inbox), (QStringList{"b", "a"}));
    inbox.remove(b.id);
    EXPECT_EQ(senders(inbox), QStringList{"a"});
}

}  // namespace
