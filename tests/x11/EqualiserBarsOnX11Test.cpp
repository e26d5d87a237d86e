#include "x11/IslandOnX11.h"

#include "media/MediaRemoteService.h"
#include "shell/PaintCounter.h"
#include "shell/kit/EqualiserBars.h"

#include <QImage>
#include <QPointer>

#include <xcb/present.h>

#include <cstdlib>
#include <optional>
#include <vector>

using island::IslandActivity;

namespace {

struct ChildWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    QRect rect;
    bool mapped = false;
};

// The child windows of `parent` as the X server has them.
std::vector<ChildWindow> childWindows(X11Connection& x, xcb_window_t parent)
{
    xcb_connection_t* c = x.get();
    std::vector<ChildWindow> children;
    const auto tree = X11Connection::reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree) return children;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto geometry = X11Connection::reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, ids[i]), nullptr));
        const auto attributes =
            X11Connection::reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr));
        if (!geometry || !attributes) continue;
        children.push_back({ids[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                            attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    }
    return children;
}

// Pixels bright enough to be a bar on the black body.
int barPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) > 60;
    }
    return count;
}

// The display's own clock: its vertical blanks, told through the Present extension on `x`'s
// connection, which waits for them while the app's events are left alone.
class DisplayBlanks {
public:
    explicit DisplayBlanks(X11Connection& x)
        : x_(x)
    {
        const xcb_query_extension_reply_t* present = xcb_get_extension_data(x_.get(), &xcb_present_id);
        if (!present || !present->present) return;
        free(xcb_present_query_version_reply(x_.get(), xcb_present_query_version(x_.get(), 1, 0), nullptr));
        event_ = xcb_generate_id(x_.get());
        queue_ = xcb_register_for_special_xge(x_.get(), &xcb_present_id, event_, &stamp_);
        xcb_present_select_input(x_.get(), event_, x_.root(), XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    }
    ~DisplayBlanks()
    {
        if (!queue_) return;
        xcb_present_select_input(x_.get(), event_, x_.root(), 0);
        xcb_unregister_for_special_event(x_.get(), queue_);
    }
    bool available() const { return queue_ != nullptr; }

    // Returns once `count` more blanks have passed.
    void pass(int count) { at(at(0) + std::uint64_t(count)); }

private:
    // Waits for blank `target` (0: the last one) and answers its number.
    std::uint64_t at(std::uint64_t target)
    {
        xcb_present_notify_msc(x_.get(), x_.root(), ++serial_, target, 0, 0);
        xcb_flush(x_.get());
        for (;;) {
            auto* event =
                reinterpret_cast<xcb_present_complete_notify_event_t*>(xcb_wait_for_special_event(x_.get(), queue_));
            if (!event) return 0;
            const bool ours = event->event_type == XCB_PRESENT_COMPLETE_NOTIFY && event->serial == serial_;
            const std::uint64_t msc = event->msc;
            free(event);
            if (ours) return msc;
        }
    }

    X11Connection& x_;
    xcb_special_event_t* queue_ = nullptr;
    std::uint32_t event_ = 0;
    std::uint32_t stamp_ = 0;
    std::uint32_t serial_ = 0;
};

}  // namespace

// A playing track's bars dance in a window of their own laid exactly over the widget: the
// screen shows them moving while the widget paints nothing, and the window goes with the music.
TEST_F(IslandOnX11, APlayingTracksBarsDanceInAWindowOfTheirOwnOverTheWidget)
{
    h.model.start();
    MediaState playing;
    playing.title = "Song";
    playing.playbackRate = 1;
    h.model.services().media().setState(playing);
    pass(3);
    const auto found = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(found.size(), 1);
    QPointer<EqualiserBars> bars = found.front();
    ASSERT_TRUE(bars->isAnimating());
    ASSERT_TRUE(bars->isShowingFilm());

    const qreal ratio = bars->devicePixelRatioF();
    const QRect widgetRect(bars->mapTo(&controller->panel(), QPoint()) * ratio, bars->size() * ratio);
    const auto mappedChildren = [&] {
        std::vector<ChildWindow> mapped;
        for (const ChildWindow& child : childWindows(*probe, panelWindow())) {
            if (child.mapped) mapped.push_back(child);
        }
        return mapped;
    };
    std::vector<ChildWindow> shown = mappedChildren();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().rect, widgetRect);

    PaintCounter paints(*bars);
    const QRect onScreen(controller->panel().mapToGlobal(widgetRect.topLeft() / ratio) * ratio, widgetRect.size());
    QGuiApplication::sync();
    const QImage before = IslandOnX11::screenPixels(*probe, onScreen);
    pass(0.2);
    QGuiApplication::sync();
    const QImage after = IslandOnX11::screenPixels(*probe, onScreen);
    ASSERT_FALSE(before.isNull());
    EXPECT_GT(barPixels(before), 20) << "bars on the screen";
    EXPECT_GT(barPixels(after), 20);
    EXPECT_TRUE(before != after) << "and they move";
    EXPECT_EQ(paints.count, 0) << "with nothing painted";

    MediaState paused = playing;
    paused.playbackRate = 0;
    h.model.services().media().setState(paused);
    pass(1);
    QGuiApplication::sync();
    EXPECT_TRUE(mappedChildren().empty()) << "paused, the bars rest, painted";

    h.model.services().media().setState(playing);
    pass(1);
    QGuiApplication::sync();
    const auto resumed = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(resumed.size(), 1);
    EXPECT_TRUE(resumed.front()->isShowingFilm());
    EXPECT_EQ(mappedChildren().size(), 1u) << "playing again, the film is back";

    // Opened, the island covers the compact row: the film goes.
    h.model.select(IslandActivity::home);
    pass(2);
    QGuiApplication::sync();
    EXPECT_TRUE(mappedChildren().empty());
}

// Where the X server presents pixmaps, it runs the film itself: the screen under the bars keeps
// changing while the app does nothing at all, and the app only hands it frames once a second.
// Paused, nothing of the dance shows, at once.
TEST_F(IslandOnX11, APlayingTracksFilmRunsOnTheServerWhileTheAppIdles)
{
    DisplayBlanks blanks(*probe);
    if (!blanks.available()) GTEST_SKIP() << "the X server presents no pixmaps";
    h.model.start();
    MediaState playing;
    playing.title = "Song";
    playing.playbackRate = 1;
    h.model.services().media().setState(playing);
    pass(1);
    const auto found = controller->panel().findChildren<EqualiserBars*>();
    ASSERT_EQ(found.size(), 1);
    QPointer<EqualiserBars> bars = found.front();
    // The blanks' rate is learnt over a quarter of a second of the display's clock.
    ASSERT_TRUE(arrives([&] {
        pass(0.1);
        return bars && bars->isFilmRunning();
    })) << "the film never ran on the server";

    const qreal ratio = bars->devicePixelRatioF();
    const QRect onScreen(bars->mapToGlobal(QPoint()) * ratio, bars->size() * ratio);
    QGuiApplication::sync();
    // Eight looks, four blanks apart, with no event of the app's handled in between.
    std::vector<QImage> looks;
    for (int i = 0; i < 8; ++i) {
        looks.push_back(IslandOnX11::screenPixels(*probe, onScreen));
        blanks.pass(4);
    }
    int changes = 0;
    for (std::size_t i = 1; i < looks.size(); ++i) {
        ASSERT_FALSE(looks[i].isNull());
        EXPECT_GT(barPixels(looks[i]), 20) << "look " << i;
        changes += looks[i] != looks[i - 1];
    }
    EXPECT_GE(changes, 5) << "the bars move on their own";

    PaintCounter paints(*bars);
    pass(3);
    EXPECT_TRUE(bars->isFilmRunning());
    EXPECT_EQ(paints.count, 0) << "and the widget paints nothing";

    // Nothing of the dance shows once the bars are hidden or rest, though the server still holds
    // frames queued.
    const auto staysStill = [&](const char* what) {
        QGuiApplication::sync();
        const QImage still = IslandOnX11::screenPixels(*probe, onScreen);
        for (int i = 0; i < 3; ++i) {
            blanks.pass(6);
            EXPECT_TRUE(IslandOnX11::screenPixels(*probe, onScreen) == still) << what;
        }
        return still;
    };
    bars->hide();
    pass(0.1);
    EXPECT_EQ(barPixels(staysStill("hidden")), 0) << "hidden, no bar shows";
    bars->show();
    ASSERT_TRUE(arrives([&] {
        pass(0.1);
        return bars->isFilmRunning();
    })) << "shown again, the film runs on";
    QGuiApplication::sync();
    changes = 0;
    looks = {IslandOnX11::screenPixels(*probe, onScreen)};
    for (int i = 0; i < 4; ++i) {
        blanks.pass(4);
        looks.push_back(IslandOnX11::screenPixels(*probe, onScreen));
        changes += looks.back() != looks[looks.size() - 2];
    }
    EXPECT_GE(changes, 3);

    MediaState paused = playing;
    paused.playbackRate = 0;
    h.model.services().media().setState(paused);
    pass(0.5);
    staysStill("paused");
}
