// The text of a tray item as another program copied it, read for its card: the link's domain,
// the colour's swatch, and the lines the card wraps it into.
#include "FuzzInput.h"

#include "shell/kit/TextLines.h"
#include "tray/TrayItemLook.h"

#include <QFont>
#include <QGuiApplication>
#include <QUrl>

// Text layout needs fonts, so a GUI application, offscreen. It lives until the process ends:
// torn down at exit, the font libraries' caches would be reported as leaks.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    fuzz::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);

    // The domain is a host name, one leading "www." taken off, or the text itself.
    const QString domain = TrayItemLook::domain(text);
    const QString host = QUrl(text, QUrl::StrictMode).host();
    LUMEVA_FUZZ_CHECK(domain == text ||
                      (!domain.contains(u'/') && (domain == host || QLatin1String("www.") + domain == host)));

    // A swatch exists exactly for six hex digits after one character, and is opaque either way.
    const std::optional<quint32> rgb = TrayItemLook::swatchRgb(text);
    const QColor swatch = TrayItemLook::swatchColor(text);
    LUMEVA_FUZZ_CHECK(swatch.isValid() && swatch.alpha() == 255);
    if (rgb) {
        LUMEVA_FUZZ_CHECK(*rgb <= 0xFFFFFF);
        LUMEVA_FUZZ_CHECK(swatch.rgb() == (0xFF000000u | *rgb));
    } else {
        LUMEVA_FUZZ_CHECK(swatch == TrayItemLook::unreadableSwatch());
        LUMEVA_FUZZ_CHECK(!TrayItemLook::swatchIsLight(text));
    }

    // Wrapped for a card: never more lines than asked for.
    QFont font;
    font.setPixelSize(10);
    const QStringList lines = TextLines::lines(text, font, 112, 7);
    LUMEVA_FUZZ_CHECK(lines.size() <= 7);
    return 0;
}
