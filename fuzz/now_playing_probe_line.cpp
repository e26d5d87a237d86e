// The player probe's line: fields apart by U+001F, read into a track or into nothing.
#include "FuzzInput.h"

#include "media/NowPlayingMerge.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = fuzz::text(data, size);
    const ProbeLine read = NowPlayingMerge::fromProbeLine(line);
    const qsizetype fields = line.count(QChar(0x1F)) + 1;
    switch (read.kind) {
    case ProbeLine::Kind::ignored: LUMEVA_FUZZ_CHECK(!line.isEmpty() && fields < 7); break;
    case ProbeLine::Kind::nothingPlaying:
        LUMEVA_FUZZ_CHECK(read.source.isEmpty() && read.fields == NowPlayingFields{});
        break;
    case ProbeLine::Kind::track: {
        LUMEVA_FUZZ_CHECK(fields >= 7);
        LUMEVA_FUZZ_CHECK(!read.fields.title.isEmpty() || !read.fields.artist.isEmpty());
        LUMEVA_FUZZ_CHECK(std::isfinite(read.fields.duration) && std::isfinite(read.fields.position));
        for (const QString& text :
             {read.source, read.fields.title, read.fields.artist, read.fields.album, read.fields.artworkUrl})
            LUMEVA_FUZZ_CHECK(!text.contains(QChar(0x1F)));
        break;
    }
    }
    return 0;
}
