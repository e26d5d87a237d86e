// Saves the tray in a loop the way the app does, and prints the number of each save once it is
// on disk, for the test that kills it at random moments. Argument: the tray folder.
#include "foundation/VirtualScheduler.h"
#include "tray/TrayFolder.h"
#include "tray/TrayStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    VirtualScheduler scheduler;
    TrayStore store(scheduler, QString::fromLocal8Bit(argv[1]));
    store.waitForLoad();
    long long next = store.items().isEmpty() ? 0 : store.items().first().text.value_or(QString()).toLongLong() + 1;
    const QString padding(4 * 1024, u'p');
    for (;; ++next) {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.text = QString::number(next);
        item.ocrText = padding;  // a long index makes each write take a while, so kills land inside one
        item.capturedAt = scheduler.clock().wallNow();
        store.insert(item);
        store.persistNow();
        store.folder()->waitForWrites();
        std::printf("%lld\n", next);
        std::fflush(stdout);
    }
}
