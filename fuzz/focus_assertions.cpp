// The record of active Focus assertions, a JSON file any program with access to the home folder
// may write. Reading it must never fail, and must depend on what the JSON says, not on how it
// is spelt: the same document written out again reads the same.
#include "FuzzInput.h"

#include "sensing/unported/FocusAssertions.h"

#include <QCoreApplication>
#include <QJsonDocument>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const std::optional<bool> on = FocusAssertions::read(input);
    const QJsonDocument document = QJsonDocument::fromJson(input);
    LUMEVA_FUZZ_CHECK(on.has_value() == document.isObject());
    if (document.isObject()) {
        LUMEVA_FUZZ_CHECK(FocusAssertions::read(document.toJson(QJsonDocument::Compact)) == on);
        LUMEVA_FUZZ_CHECK(FocusAssertions::read(document.toJson(QJsonDocument::Indented)) == on);
    }
    return 0;
}
