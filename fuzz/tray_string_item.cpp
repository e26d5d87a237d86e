// A string another program put on the clipboard, as the tray files it: a colour, a link or a text.
#include "FuzzInput.h"

#include "tray/CapturedItems.h"

#include <QRegularExpression>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString copied = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<TrayItem> item = CapturedItems::makeStringItem(copied, {}, {});
    if (!item) return 0;

    LUMEVA_FUZZ_CHECK(item->text && !item->text->isEmpty());
    const QString& text = *item->text;
    LUMEVA_FUZZ_CHECK(item->byteSize == text.toUtf8().size());
    LUMEVA_FUZZ_CHECK(!item->filePath && !item->contentHash);
    switch (item->kind) {
    case TrayItemKind::color: {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-F]{6}$"));
        LUMEVA_FUZZ_CHECK(hex.match(text).hasMatch());
        LUMEVA_FUZZ_CHECK(CapturedItems::normalizedHexColor(text) == text);
        break;
    }
    case TrayItemKind::link:
        LUMEVA_FUZZ_CHECK(text.startsWith(QLatin1String("http"), Qt::CaseInsensitive));
        LUMEVA_FUZZ_CHECK(CapturedItems::looksLikeLink(text));
        LUMEVA_FUZZ_CHECK(!text.contains(u' '));
        break;
    case TrayItemKind::text:
        LUMEVA_FUZZ_CHECK(text == text.trimmed());
        LUMEVA_FUZZ_CHECK(text.size() <= copied.size());
        break;
    default: LUMEVA_FUZZ_CHECK(false);
    }
    // Filing the stored text again gives the same kind and text.
    const std::optional<TrayItem> again = CapturedItems::makeStringItem(text, {}, {});
    LUMEVA_FUZZ_CHECK(again && again->kind == item->kind && again->text == item->text);
    return 0;
}
