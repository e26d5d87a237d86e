// A white window in full screen on the X server (XWayland's in a Wayland session), as a video
// player's: it asks the window manager for full screen (_NET_WM_STATE_FULLSCREEN) and takes the
// focus as it shows. Prints "shown" once it is exposed; ends on SIGTERM.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class WhiteWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white); }
    void exposeEvent(QExposeEvent* event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !said_) {
            said_ = true;
            std::puts("shown");
            std::fflush(stdout);
        }
    }

private:
    bool said_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    WhiteWindow window;
    window.setTitle(QStringLiteral("Full screen"));
    window.showFullScreen();
    window.requestActivate();
    return app.exec();
}
