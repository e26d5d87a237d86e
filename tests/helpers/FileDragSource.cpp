// A window of another program that files are dragged from, as from a Qt file manager: a press
// on it and a move past the drag distance start a drag of the files named on the command line,
// offered as a copy. It prints "shown" once its window is on the screen (first painted, so a
// window manager has mapped it where it is), "dragging" as the drag starts and
// "done copy" (or "done other") when the drag ends, then quits.
//
//   file_drag_source --frame X,Y,W,H FILE...
#include <QApplication>
#include <QCommandLineParser>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> files)
        : files_(std::move(files))
    {
        setWindowFlag(Qt::FramelessWindowHint);
        // A file manager's view takes drops too: the drag starts over a drop target.
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!std::exchange(painted_, true)) say("shown");
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) press_ = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!press_ || (event->position() - *press_).manhattanLength() < QApplication::startDragDistance()) return;
        press_.reset();
        auto* mime = new QMimeData;
        mime->setUrls(files_);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        say("dragging");
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(action == Qt::CopyAction ? "done copy" : "done other");
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    void mouseReleaseEvent(QMouseEvent*) override { press_.reset(); }

private:
    QList<QUrl> files_;
    std::optional<QPointF> press_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption frame("frame", "x,y,w,h", "frame");
    parser.addOption(frame);
    parser.addPositionalArgument("files", "the files to drag");
    parser.process(app);
    const QStringList g = parser.value(frame).split(',');
    if (g.size() != 4 || parser.positionalArguments().isEmpty()) return 2;

    QList<QUrl> files;
    for (const QString& path : parser.positionalArguments()) files.append(QUrl::fromLocalFile(path));
    DragSource source(files);
    source.setGeometry(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
    source.show();
    return app.exec();
}
