#include "x11/IslandOnX11.h"

#include "platform/x11/X11FilmWindow.h"

#include <QWidget>

#include <vector>

namespace {

// The child windows of `parent` the X server has, and how many of them are in view.
struct Children {
    int all = 0;
    int viewable = 0;
};

// Asked on the connection the film uses, so that the server has done all it was told first.
Children childrenOf(xcb_connection_t* c, xcb_window_t parent)
{
    Children children;
    const auto tree = X11Connection::reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree) return children;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes =
            X11Connection::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr));
        ++children.all;
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) ++children.viewable;
    }
    return children;
}

std::vector<QImage> framesOf(QColor colour)
{
    QImage frame(10, 10, QImage::Format_RGB32);
    frame.fill(colour);
    return {frame};
}

}  // namespace

// A film loaded in place of one in view leaves that one in view until a frame of its own shows
// over it: the pixels beneath never show between the two.
TEST(FilmWindowOnX11, AFilmLoadedInPlaceOfAnotherKeepsItInViewUntilItsFirstFrameShows)
{
    if (!IslandOnX11::xServer()) GTEST_SKIP() << "no X server: " << qPrintable(IslandOnX11::xServerError());
    QWidget topLevel;
    topLevel.resize(40, 20);
    topLevel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&topLevel));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    std::unique_ptr<X11FilmWindow> film = X11FilmWindow::create(x11->connection(), *topLevel.windowHandle());
    ASSERT_NE(film, nullptr);
    xcb_connection_t* const probe = x11->connection();
    const auto parent = static_cast<xcb_window_t>(topLevel.winId());

    ASSERT_TRUE(film->load(framesOf(Qt::red)));
    film->place(QRect(5, 5, 10, 10));
    film->showFrame(0);
    EXPECT_EQ(childrenOf(probe, parent).viewable, 1);

    ASSERT_TRUE(film->load(framesOf(Qt::blue)));
    EXPECT_EQ(childrenOf(probe, parent).viewable, 1) << "the film before stays in view";
    film->place(QRect(5, 5, 10, 10));
    EXPECT_EQ(childrenOf(probe, parent).viewable, 1);
    film->showFrame(0);
    const Children shown = childrenOf(probe, parent);
    EXPECT_EQ(shown.viewable, 1);
    EXPECT_EQ(shown.all, 1) << "the film before goes once the new one shows";

    film->hide();
    EXPECT_EQ(childrenOf(probe, parent).viewable, 0);
}
