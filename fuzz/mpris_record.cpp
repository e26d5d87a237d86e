// A player's properties as any owner of an MPRIS name could send them: a series of records, each
// choosing where a value goes (the properties or their Metadata), a key, a D-Bus type and eight
// bytes of value. Text values take the next bytes up to a NUL.
#include "FuzzInput.h"

#include "platform/MprisRecord.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace {

const std::array<const char*, 8> kKeys = {"PlaybackStatus", "Position",     "xesam:title",  "xesam:artist",
                                          "xesam:album",    "mpris:length", "mpris:artUrl", "Metadata"};

bool clean(const QString& text)
{
    if (text.size() > MprisRecord::kMaxText) return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

}  // namespace

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QVariantMap properties;
    QVariantMap metadata;
    fuzz::forEachProperty(data, size, [&](std::uint8_t place, std::uint8_t key, const QVariant& value) {
        (place % 2 ? metadata : properties).insert(kKeys[key % kKeys.size()], value);
    });
    if (!metadata.isEmpty() && !properties.contains("Metadata")) properties.insert("Metadata", metadata);

    const MediaPlayerTrack track = MprisRecord::read(properties);
    for (const QString& text : {track.title, track.artist, track.album, track.status, track.artUrl})
        LUMEVA_FUZZ_CHECK(clean(text));
    LUMEVA_FUZZ_CHECK(std::isfinite(track.duration) && track.duration >= 0);
    LUMEVA_FUZZ_CHECK(std::isfinite(track.position) && track.position >= 0);
    return 0;
}
