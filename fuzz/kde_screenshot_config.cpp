// A spectaclerc, which the user (or any program running as the user) may have written: the
// folder it names for screenshots is an absolute, clean local path or nothing.
#include "FuzzInput.h"

#include "tray/ScreenCaptureMonitor.h"

#include <QDir>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<QString> folder =
        ScreenCaptureMonitor::spectacleFolder(fuzz::bytes(data, size), QStringLiteral("/home/sam"));
    if (folder) {
        LUMEVA_FUZZ_CHECK(!folder->isEmpty() && !QDir::isRelativePath(*folder));
        LUMEVA_FUZZ_CHECK(QDir::cleanPath(*folder) == *folder);
        LUMEVA_FUZZ_CHECK(!folder->contains(QChar(0)));
    }
    return 0;
}
