#pragma once

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace mpris {
constexpr auto kPath = "/org/mpris/MediaPlayer2";
constexpr auto kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
}  // namespace mpris

// A media player on its own connection to the bus, answering GetAll and recording commands.
class FakeMprisPlayer final : public QDBusVirtualObject {
public:
    FakeMprisPlayer(const QString& address, const QString& suffix)
        : connectionName_("player-" + suffix)
        , busName_("org.mpris.MediaPlayer2." + suffix)
        , bus_(QDBusConnection::connectToBus(address, connectionName_))
    {
        bus_.registerVirtualObject(mpris::kPath, this);
    }
    ~FakeMprisPlayer() override
    {
        bus_.unregisterObject(mpris::kPath);
        QDBusConnection::disconnectFromBus(connectionName_);
    }

    void appear() { bus_.registerService(busName_); }
    QString busName() const { return busName_; }
    // The unique name of the player's connection.
    QString uniqueName() const { return bus_.baseService(); }
    void vanish() { bus_.unregisterService(busName_); }
    void play(const QString& title, const QString& artist, const QString& status)
    {
        title_ = title;
        artist_ = artist;
        status_ = status;
    }
    // Announces a change of `property` as a player does, from this connection.
    void announce(const QString& property) { announceFrom(bus_, property); }
    // The same, and returns once the daemon has passed it on: the daemon handles one connection's
    // messages in order, so its answer to a call sent after the signal comes after the signal.
    void announceAsIfPlayer(const QString& property)
    {
        announceFrom(bus_, property);
        const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QVariantMap properties() const
    {
        QVariantMap metadata{{"xesam:title", title_},
                             {"xesam:artist", QStringList{artist_}},
                             {"xesam:album", "Album"},
                             {"mpris:length", qlonglong(180'000'000)}};
        return {{"PlaybackStatus", status_},
                {"Metadata", QVariant::fromValue(metadata)},
                {"Position", qlonglong(5'000'000)}};
    }
    static void announceFrom(QDBusConnection bus, const QString& property)
    {
        QDBusMessage signal = QDBusMessage::createSignal(mpris::kPath, mpris::kProperties, "PropertiesChanged");
        signal << QString(mpris::kPlayer) << QVariantMap{{property, QVariant::fromValue(QDBusVariant(QString("x")))}}
               << QStringList();
        bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == mpris::kProperties && message.member() == "GetAll") {
            ++getAlls;
            if (!answers) return true;
            connection.send(message.createReply(QVariant::fromValue(properties())));
            return true;
        }
        if (message.interface() == mpris::kProperties && message.member() == "Get") {
            if (!answers) return true;
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, "none"));
            return true;
        }
        if (message.interface() == mpris::kPlayer) {
            commands.push_back(message.member());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    int getAlls = 0;
    bool answers = true;  // false: takes Get and GetAll and never answers them
    std::vector<QString> commands;

private:
    QString connectionName_;
    QString busName_;
    QDBusConnection bus_;
    QString title_, artist_, status_ = "Stopped";
};
