// An installed desktop entry, read from a data folder any program may write: any bytes. Its
// program, when it has one, is a non-empty string; any text written as an Exec argument reads
// back as it was.
#include "FuzzInput.h"

#include "platform/DesktopEntryValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray entry = fuzz::bytes(data, size);
    const std::optional<QString> program = DesktopEntryValues::execProgram(entry);
    LUMEVA_FUZZ_CHECK(!program || !program->isEmpty());
    (void)DesktopEntryValues::mainGroupValue(entry, u"Hidden");

    const QString text = fuzz::text(data, size);
    if (text.isEmpty()) return 0;
    const QByteArray written = "[Desktop Entry]\nExec=" + DesktopEntryValues::execArgument(text).toUtf8() + " %u\n";
    LUMEVA_FUZZ_CHECK(DesktopEntryValues::execProgram(written) == text);
    return 0;
}
