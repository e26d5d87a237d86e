// What KDE's desktop sends the app's layers: the global shortcut service's press and release
// signals and the calls of the app's KWin script, of any arguments another program on the
// bus could send. The input is a series of property records (FuzzInput.h): each record's key
// byte places its value among the arguments.
#include "FuzzInput.h"

#include "platform/WindowProperties.h"
#include "platform/linux/KGlobalAccelComponent.h"
#include "platform/linux/KWinActiveWindow.h"

#include <QVariantList>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QVariantList arguments;
    fuzz::forEachProperty(data, size, [&](std::uint8_t, std::uint8_t key, const QVariant& value) {
        const qsizetype at = key % 6;
        if (at <= arguments.size())
            arguments.insert(at, value);
        else
            arguments.append(value);
    });

    if (const std::optional<KGlobalAccelComponent::Event> event = KGlobalAccelComponent::event(arguments)) {
        LUMEVA_FUZZ_CHECK(arguments.size() == 3);
        LUMEVA_FUZZ_CHECK(event->component == arguments[0].toString() && event->action == arguments[1].toString());
    }
    if (const std::optional<KWinActiveWindow::Front> front = KWinActiveWindow::front(arguments)) {
        LUMEVA_FUZZ_CHECK(front->identity.processID >= 0);
        LUMEVA_FUZZ_CHECK(front->title.size() <= WindowProperties::kMaxTitleLength);
    }
    if (const std::optional<QString> title = KWinActiveWindow::title(arguments)) {
        LUMEVA_FUZZ_CHECK(title->size() <= WindowProperties::kMaxTitleLength);
    }
    KWinActiveWindow::fillsItsScreen(arguments);
    return 0;
}
