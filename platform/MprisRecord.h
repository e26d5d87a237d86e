#pragma once

#include "platform/MediaPlayers.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace MprisRecord {
// The bus names of players begin with this.
inline constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";
// The one well-known streaming client's bus name: its player is read first and shown by the
// client's usual identifier.
inline constexpr const char* kStreamingName = "org.mpris.MediaPlayer2.spotify";
// Texts longer than this are cut: a player's name for a track is no document.
inline constexpr qsizetype kMaxText = 512;
// The track in the properties of a player's org.mpris.MediaPlayer2.Player (GetAll's answer).
// Each field is checked on its own: one of the wrong type is left empty, texts are cut and lose
// their control characters, negative or non-finite times count as none.
MediaPlayerTrack read(const QVariantMap& properties);
// The source shown for the player at bus name `name`: its desktop entry when it gives one, else
// the name's last part; the one well-known streaming client by its usual identifier.
QString source(const QString& name, const QString& desktopEntry);
// `value` unwrapped from the variants D-Bus may nest it in.
QVariant plain(QVariant value);
}  // namespace MprisRecord
