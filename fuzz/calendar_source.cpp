// A desktop calendar's key file: refused or read into groups with clean keys, and its colour
// is four components between 0 and 1.
#include "FuzzInput.h"

#include "calendarreader/CalendarColor.h"
#include "platform/SourceKeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::silenceQtMessages();
    const auto file = SourceKeyFile::parse(fuzz::bytes(data, size));
    if (!file) return 0;
    for (auto group = file->groups.cbegin(); group != file->groups.cend(); ++group) {
        LUMEVA_FUZZ_CHECK(!group.key().contains(u'\n'));
        for (auto key = group->cbegin(); key != group->cend(); ++key)
            LUMEVA_FUZZ_CHECK(!key.key().isEmpty() && !key.key().contains(u'=') && !key.key().contains(u'['));
    }
    if (const auto color = colorComponentsFromHex(file->colorName()))
        for (double component : *color) LUMEVA_FUZZ_CHECK(component >= 0.0 && component <= 1.0);
    (void)file->displayName();
    (void)file->isEnabled();
    return 0;
}
