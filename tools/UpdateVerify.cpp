// update_verify ARTEFACT SIGNATURE PUBLIC_KEY_HEX VERSION
//
// Checks an update artefact as the updater does before installing it: the Ed25519 signature
// first, then the safe unpacking into a throw-away folder under $TMPDIR, then the release
// folder and its VERSION. Prints "ok" (exit 0) or the sentence the updater would show (exit 1).
#include "updates/UpdateArtefact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: update_verify ARTEFACT SIGNATURE PUBLIC_KEY_HEX VERSION\n");
        return 2;
    }
    QFile signatureFile(arguments.at(2));
    QByteArray signature;
    if (signatureFile.open(QIODevice::ReadOnly)) signature = signatureFile.read(UpdateArtefact::signatureSize + 1);

    QTemporaryDir scratch(QDir::tempPath() + QLatin1String("/update-verify-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "update_verify: no temporary folder\n");
        return 2;
    }
    // Any version is newer than "0": only the offered one is compared here.
    const UpdateArtefact::Verified result = UpdateArtefact::verifyAndUnpack(
        arguments.at(1), signature, arguments.at(3), scratch.path(), {arguments.at(4), QStringLiteral("0")});
    if (!result.ok()) {
        std::printf("%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
