// Window properties that other clients write: any type, format and bytes. The first five bytes
// of an input choose the type (four bytes) and the format (one byte), the rest is the value.
// Every decoder must stay within its caps, and the identity it yields must name an app or none.
#include "FuzzInput.h"

#include "platform/WindowProperties.h"
#include "skins/FrontmostAppMonitor.h"

#include <QCoreApplication>

#include <cstring>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace WindowProperties;
    if (size < 5) return 0;
    Value value;
    std::memcpy(&value.type, data, 4);
    // Most inputs should hit the types the decoders take.
    const std::uint32_t known[] = {kAtom, kCardinal, kString, kWindow, 300};
    value.type = known[value.type % 5];
    value.format = data[4];
    value.bytes = fuzz::bytes(data + 5, size - 5);

    const WmClass parts = wmClass(value);
    LUMEVA_FUZZ_CHECK(!parts.instance.contains(QChar(0)) && !parts.className.contains(QChar(0)));
    // Type 300 stands for UTF8_STRING and COMPOUND_TEXT in turn.
    for (const bool compound : {false, true}) {
        if (const std::optional<QString> text = compound ? title(value, 0, 300) : title(value, 300)) {
            LUMEVA_FUZZ_CHECK(text->size() <= kMaxTitleLength && !text->contains(QChar(0)));
            LUMEVA_FUZZ_CHECK(text->isEmpty() || !text->back().isHighSurrogate());
        }
    }
    if (const std::optional<std::uint32_t> id = windowId(value)) LUMEVA_FUZZ_CHECK(*id != 0);
    if (const std::optional<qint32> pid = processId(value)) LUMEVA_FUZZ_CHECK(*pid > 0);
    LUMEVA_FUZZ_CHECK(atoms(value).size() <= value.bytes.size() / 4);
    LUMEVA_FUZZ_CHECK(windows(value, 16).size() <= 16);
    const QRect client(0, 0, 100, 100);
    const QRect outer = outerRect(client, value);
    LUMEVA_FUZZ_CHECK(outer.contains(client) && outer.width() <= 100 + 2 * 4096 && outer.height() <= 100 + 2 * 4096);

    const WindowIdentity identity{parts.className, parts.instance, processId(value).value_or(0)};
    if (const auto app = FrontmostAppMonitor::resolveByClass(identity)) {
        LUMEVA_FUZZ_CHECK(!app->bundleID.isEmpty() && app->bundleID == parts.className.toLower());
    } else {
        LUMEVA_FUZZ_CHECK(parts.className.isEmpty());
    }
    return 0;
}
