// A window of another program that takes files dropped on it, as a file manager would: it
// accepts them as a copy and prints each file URL on its own line, then "action copy" and
// quits. With --refuse it turns every drag away. Once a drag has been over it twice (so the
// dragging program has its answer; a refusal is answered at once), it writes "over" to the
// FIFO named by --signal.
//
//   tray_drop_target --frame X,Y,W,H --signal FIFO [--refuse]
#include <QApplication>
#include <QCommandLineParser>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget final : public QWidget {
public:
    DropTarget(QString signalPath, bool refuse)
        : signalPath_(std::move(signalPath))
        , refuse_(refuse)
    {
        setAcceptDrops(true);
        setWindowFlag(Qt::FramelessWindowHint);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        noteOver();
        if (refuse_ || !event->mimeData()->hasUrls()) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        noteOver();
        if (refuse_) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        for (const QUrl& url : event->mimeData()->urls()) std::printf("url %s\n", qPrintable(url.toString()));
        std::printf("action %s\n", event->dropAction() == Qt::CopyAction ? "copy" : "other");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    void noteOver()
    {
        // A refusing window hears of a drag once: its answer covers the whole window.
        if (++overs_ != (refuse_ ? 1 : 2)) return;
        QFile fifo(signalPath_);
        if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fifo.write("over\n");
    }

    QString signalPath_;
    bool refuse_;
    int overs_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption frame("frame", "x,y,w,h", "frame");
    const QCommandLineOption signal("signal", "FIFO", "path");
    const QCommandLineOption refuse("refuse");
    parser.addOptions({frame, signal, refuse});
    parser.process(app);
    const QStringList g = parser.value(frame).split(',');
    if (g.size() != 4) return 2;

    DropTarget target(parser.value(signal), parser.isSet(refuse));
    target.setGeometry(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
    target.show();
    QTimer::singleShot(0, &target, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}
