// Other programs choose their desktop ids and WM_CLASS values: each input line is split at tabs
// into a desktop id, a class and an instance. Whatever they are, the identity is one of the
// table's bundle identifiers (then its desktop ids lead back to it, in any case), or is made
// from the app's own names; it is empty only when the app gave no name at all.
#include "FuzzInput.h"

#include "platform/AppIdentity.h"

#include <QCoreApplication>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const QString& line : fuzz::lines(data, size)) {
        const QStringList parts = line.split(u'\t');
        const QString desktopId = parts.value(0);
        const QString wmClass = parts.value(1);
        const QString wmInstance = parts.value(2);
        const QString identity = AppIdentity::bundleIdentifier(desktopId, wmClass, wmInstance);
        LUMEVA_FUZZ_CHECK(identity == AppIdentity::bundleIdentifier(desktopId, wmClass, wmInstance));

        const QStringList ids = AppIdentity::desktopIdsFor(identity);
        if (!ids.isEmpty()) {
            for (const QString& id : ids) {
                LUMEVA_FUZZ_CHECK(AppIdentity::bundleIdentifier(id, {}, {}) == identity);
                LUMEVA_FUZZ_CHECK(AppIdentity::bundleIdentifier({}, {}, id.toUpper()) == identity);
            }
            continue;
        }
        if (identity.isEmpty()) {
            LUMEVA_FUZZ_CHECK(wmClass.trimmed().isEmpty() && wmInstance.trimmed().isEmpty());
            continue;
        }
        QString ownId = desktopId.trimmed();
        if (ownId.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) ownId.chop(8);
        LUMEVA_FUZZ_CHECK(identity == ownId || identity == wmClass.trimmed().toLower() ||
                          identity == wmInstance.trimmed().toLower());
    }
    return 0;
}
