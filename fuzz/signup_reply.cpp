// The web service's answer to the e-mail sign-up: only a status of 200 and a JSON object whose
// "ok" is true (or 1) accepts it. The first two bytes pick the status.
#include "FuzzInput.h"

#include "onboarding/EmailSignup.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int status = 100 + (data[0] << 8 | data[1]) % 500;
    const QByteArray body = fuzz::bytes(data + 2, size - 2);
    if (!EmailSignup::accepted(status, body)) return 0;
    LUMEVA_FUZZ_CHECK(status == 200);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    LUMEVA_FUZZ_CHECK(document.isObject());
    const QJsonValue ok = document.object().value(QLatin1String("ok"));
    LUMEVA_FUZZ_CHECK(ok.toBool() || ok.toDouble() == 1.0);
    return 0;
}
