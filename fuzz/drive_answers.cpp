// Google's answers to the Drive sign-in and share: the error text of a refused request and
// every field the service reads, whatever their types; the first input line is also tried as
// an upload session's Location.
#include "FuzzInput.h"

#include "tray/DriveSignIn.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    const QJsonObject answer = drive::jsonObjectOf(body);
    LUMEVA_FUZZ_CHECK(!drive::apiErrorMessage(int(size % 600), answer).isEmpty());
    if (const auto tokens = drive::tokensOf(answer)) LUMEVA_FUZZ_CHECK(answer.value("access_token").isString());
    drive::firstFileID(answer);
    drive::isUntrashed(answer);
    drive::stringField(answer, QStringLiteral("webViewLink"));
    drive::stringField(answer, QStringLiteral("id"));
    const QByteArray location = body.left(body.indexOf('\n'));
    if (const auto url = drive::uploadSessionURL(location, QUrl(QStringLiteral("http://127.0.0.1:8080"))))
        LUMEVA_FUZZ_CHECK(url->scheme() == QLatin1String("https") || url->host() == QLatin1String("127.0.0.1"));
    drive::linkDisplayForm(fuzz::text(data, size));
    return 0;
}
