// A notification's title or body cleaned for one-line display, from UTF-8 and from raw UTF-16
// (which may hold unpaired surrogates).
#include "FuzzInput.h"

#include "notifications/NotificationText.h"

#include <QStringView>

namespace {

void check(const QString& text)
{
    const QString clean = NotificationText::sanitize(text);
    LUMEVA_FUZZ_CHECK(clean.size() <= text.size());
    for (char32_t c : QStringView(clean).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        LUMEVA_FUZZ_CHECK(category != QChar::Other_Control && category != QChar::Other_Format);
        LUMEVA_FUZZ_CHECK(category != QChar::Other_Surrogate);
        LUMEVA_FUZZ_CHECK(c != u'\n' && c != u'\t' && c != 0x2028 && c != 0x2029);
        LUMEVA_FUZZ_CHECK(!(c >= 0x200B && c <= 0x200F) && c != 0xFEFF && !(c >= 0xE0000 && c <= 0xE0FFF));
    }
    LUMEVA_FUZZ_CHECK(NotificationText::sanitize(clean) == clean);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(fuzz::text(data, size));
    check(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
