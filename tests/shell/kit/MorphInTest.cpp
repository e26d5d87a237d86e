#include "shell/kit/MorphIn.h"

#include "foundation/VirtualScheduler.h"
#include "shell/IslandPixels.h"
#include "shell/KitRendering.h"
#include "shell/kit/SoftBlur.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace {

// Solid content that notes the size of what it was last painted into: the picture a morph
// takes of it.
class PictureProbe final : public QWidget {
public:
    using QWidget::QWidget;
    QSize paintedInto;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPaintDevice* device = painter.paintEngine()->paintDevice();  // past any redirection
        paintedInto = QSize(device->width(), device->height());
        painter.fillRect(rect(), Qt::white);
    }
};

}  // namespace

TEST(MorphIn, ContentGrowsIntoPlaceAndThenPaintsDirectly)
{
    const MorphIn::Look start = MorphIn::lookAt(0, 0.7);
    EXPECT_DOUBLE_EQ(start.scale, 0.7);
    EXPECT_DOUBLE_EQ(start.blur, 8);
    EXPECT_DOUBLE_EQ(start.opacity, 0);
    const MorphIn::Look overshoot = MorphIn::lookAt(1.05, 0.7);
    EXPECT_GT(overshoot.scale, 1);
    EXPECT_DOUBLE_EQ(overshoot.blur, 0);
    EXPECT_DOUBLE_EQ(overshoot.opacity, 1);

    VirtualScheduler scheduler;
    QWidget content;
    content.resize(200, 40);
    auto* morph = new MorphIn(content, 0.88, QPointF(0.5, 0), Spring{0.4, 0.8}, scheduler);
    EXPECT_FALSE(morph->isFormed());
    EXPECT_NE(content.graphicsEffect(), nullptr);
    EXPECT_GE(scheduler.pendingCount(), 1u);  // its frames

    scheduler.advance(3);
    EXPECT_TRUE(morph->isFormed());
    EXPECT_EQ(content.graphicsEffect(), nullptr);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // An animation without response forms at once.
    QWidget other;
    const auto* instant = new MorphIn(other, 0.7, QPointF(0.5, 0.5), Spring{0, 1}, scheduler);
    EXPECT_TRUE(instant->isFormed());
    EXPECT_EQ(other.graphicsEffect(), nullptr);
}

TEST(MorphOut, ContentShrinksAndFadesEasingInThenGoes)
{
    const MorphIn::Look start = MorphOut::lookAt(0, 0.85);
    EXPECT_DOUBLE_EQ(start.scale, 1);
    EXPECT_DOUBLE_EQ(start.opacity, 1);
    const MorphIn::Look halfway = MorphOut::lookAt(MorphOut::duration / 2, 0.85);
    EXPECT_GT(halfway.opacity, 0.5);  // slow at first
    const MorphIn::Look end = MorphOut::lookAt(MorphOut::duration, 0.85);
    EXPECT_DOUBLE_EQ(end.scale, 0.85);
    EXPECT_DOUBLE_EQ(end.opacity, 0);

    VirtualScheduler scheduler;
    QWidget parent;
    QPointer<QWidget> content = new QWidget(&parent);
    new MorphIn(*content, 0.7, QPointF(0.5, 0.5), Spring{0.4, 0.8}, scheduler);  // still growing in
    new MorphOut(*content, 0.85, QPointF(0.5, 0.5), scheduler);
    EXPECT_NE(content->graphicsEffect(), nullptr);
    EXPECT_TRUE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
    scheduler.advance(0.2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(content);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(FadeTransition, ContentFadesWithASlightZoomInAndOut)
{
    struct Case {
        double presence;
        MorphIn::Look look;
    };
    const Case cases[] = {
        {0, {0.98, 0, 0}}, {0.5, {0.99, 0, 0.5}}, {1, {1, 0, 1}}, {-0.1, {0.978, 0, 0}}, {1.05, {1.001, 0, 1}}};
    for (const Case& c : cases) {
        const MorphIn::Look look = FadeTransition::lookAt(c.presence, 0.98);
        EXPECT_NEAR(look.scale, c.look.scale, 1e-9) << c.presence;
        EXPECT_DOUBLE_EQ(look.blur, 0) << c.presence;
        EXPECT_DOUBLE_EQ(look.opacity, c.look.opacity) << c.presence;
    }

    VirtualScheduler scheduler;
    QWidget parent;
    QPointer<QWidget> arriving = new QWidget(&parent);
    const auto* in = new FadeTransition(*arriving, FadeTransition::Direction::in, 0.98, Spring{0.4, 0.8}, scheduler);
    EXPECT_NE(arriving->graphicsEffect(), nullptr);
    EXPECT_FALSE(in->isDone());
    scheduler.advance(3);
    EXPECT_TRUE(in->isDone());
    EXPECT_EQ(arriving->graphicsEffect(), nullptr);  // paints directly again, and stays
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Held, arriving content stays in its picture, fully there, until the hold lets go.
    bool holding = true;
    auto* held = new FadeTransition(*arriving, FadeTransition::Direction::in, 0.98, Spring{0.4, 0.8}, scheduler,
                                    MorphIn::Picture::kept);
    held->holdWhile([&holding] { return holding; });
    scheduler.advance(3);
    EXPECT_FALSE(held->isDone());
    EXPECT_NE(arriving->graphicsEffect(), nullptr);
    holding = false;
    scheduler.advance(0.1);
    EXPECT_TRUE(held->isDone());
    EXPECT_EQ(arriving->graphicsEffect(), nullptr);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Leaving while still arriving: the fade in stops, and the content goes.
    new FadeTransition(*arriving, FadeTransition::Direction::in, 0.98, Spring{0.4, 0.8}, scheduler);
    new FadeTransition(*arriving, FadeTransition::Direction::out, 0.98, Spring{0.4, 0.8}, scheduler);
    EXPECT_EQ(arriving->findChildren<FadeTransition*>().size(), 1);
    EXPECT_TRUE(arriving->testAttribute(Qt::WA_TransparentForMouseEvents));
    scheduler.advance(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(arriving);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // On a bouncy spring leaving content is gone the first time it turns transparent, long
    // before the spring would come to rest.
    QPointer<QWidget> bouncy = new QWidget(&parent);
    new FadeTransition(*bouncy, FadeTransition::Direction::out, 0.98, Spring{1, 0.3}, scheduler);
    scheduler.advance(0.5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bouncy);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // An animation without response ends at once.
    QPointer<QWidget> instant = new QWidget(&parent);
    instant->show();
    new FadeTransition(*instant, FadeTransition::Direction::out, 0.98, Spring{0, 1}, scheduler);
    EXPECT_TRUE(instant->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(instant);
}

// A morph's picture holds the content and a transparent pixel around it for smooth edges:
// drawing it blurred, scaled or faded needs no more room in the picture, and a blur still
// spreads past the content's edges as far as it reaches.
TEST(MorphIn, ThePictureHoldsTheContentAloneAndABlurStillSpreadsPastIt)
{
    struct Case {
        const char* name;
        std::function<void(QWidget&, Scheduler&)> start;
        bool blurs;
    };
    const Case cases[] = {
        {"growing in, kept",
         [](QWidget& content, Scheduler& scheduler) {
             new MorphIn(content, 0.9, QPointF(0.5, 0), Spring{0.4, 0.8}, scheduler, MorphIn::Picture::kept);
         },
         true},
        {"growing in, live",
         [](QWidget& content, Scheduler& scheduler) {
             new MorphIn(content, 0.9, QPointF(0.5, 0), Spring{0.4, 0.8}, scheduler);
         },
         true},
        {"shrinking away",
         [](QWidget& content, Scheduler& scheduler) { new MorphOut(content, 0.85, QPointF(0.5, 0.5), scheduler); },
         false},
        {"fading in",
         [](QWidget& content, Scheduler& scheduler) {
             new FadeTransition(content, FadeTransition::Direction::in, 0.98, Spring{0.4, 0.8}, scheduler,
                                MorphIn::Picture::kept);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler scheduler;
        QWidget window;
        window.resize(400, 200);
        auto* content = new PictureProbe(&window);
        content->setGeometry(100, 80, 201, 41);  // odd sizes: no row or column of it is lost
        c.start(*content, scheduler);
        scheduler.advance(0.05);
        const QImage frame = rendered(window);
        EXPECT_EQ(content->paintedInto, content->size() + QSize(2, 2));

        const QRect painted = paintedBox(frame);
        ASSERT_FALSE(painted.isEmpty());
        if (c.blurs) {
            // The blur (about 7 pixels still) spreads beyond the content, shrunk as it is, on every side.
            const int spread = softBlurReach(7) / 2;
            EXPECT_LE(painted.left(), content->geometry().left() + 10 - spread);
            EXPECT_GE(painted.right(), content->geometry().right() - 10 + spread);
            EXPECT_LE(painted.top(), content->geometry().top() - spread);
            EXPECT_GE(painted.bottom(), content->geometry().bottom() - 4 + spread);
        }
    }
}
