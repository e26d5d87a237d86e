#include "onboarding/OnboardingView.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/SettingsStore.h"
#include "onboarding/OnboardingChrome.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingScreens.h"
#include "sensing/PermissionsService.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/MorphIn.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <tuple>
#include <utility>

OnboardingView::OnboardingView(AppModel& model, PermissionsService& permissions, OnboardingStep start, Hooks hooks,
                               QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , permissions_(permissions)
    , hooks_(std::move(hooks))
    , step_(start)
    , back_(new OnboardingLinkButton(QString(), OnboardingLook::font(13, QFont::DemiBold), IslandTheme::white(0.55),
                                     QStringLiteral("chevron.left"), this))
    , skip_(new OnboardingLinkButton(QStringLiteral("Skip"), OnboardingLook::font(12, QFont::Medium),
                                     IslandTheme::secondaryText(), {}, this))
    , swipes_(new SwipeNavigationMonitor(
          *this, [this] { advance(step_); }, [this] { goBack(); }))
    , dot_(rawValue(start))
    , ticker_(std::make_unique<FrameTicker>(model.scheduler(), [this](double seconds) {
        slide_.step(seconds);
        dot_.step(seconds);
        backFade_.step(seconds);
        skipFade_.step(seconds);
        showChrome();
        const double offset = slide_.value() * width() * (goingBack_ ? -1 : 1);
        if (screen_) screen_->move(int(std::lround(offset)), 0);
        if (leavingScreen_) {
            const double out = (1 - slide_.value()) * width() * (goingBack_ ? 1 : -1);
            leavingScreen_->move(int(std::lround(out)), 0);
            if (!slide_.isMoving()) delete leavingScreen_.data();
        }
        update();
        return slide_.isMoving() || dot_.isMoving() || backFade_.isMoving() || skipFade_.isMoving();
    }))
{
    setFixedSize(kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setGeometry(15, 13, 28, 28);
    skip_->setGeometry(kSize.width() - 15 - 44, 13, 44, 28);
    connect(back_, &QAbstractButton::clicked, this, &OnboardingView::goBack);
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.onComplete) hooks_.onComplete();
    });
    buildScreen();
    updateChrome(false);
}

OnboardingView::~OnboardingView()
{
    setWatching(false);
    if (screen_) screen_->leaving();
}

std::vector<QRectF> OnboardingView::dotRects(OnboardingStep current, double cardWidth, double cardHeight)
{
    std::vector<QRectF> dots;
    const int count = int(allOnboardingSteps().size());
    const double total = 15 + (count - 1) * 5 + (count - 1) * 6;
    double x = (cardWidth - total) / 2;
    for (OnboardingStep step : allOnboardingSteps()) {
        const double w = step == current ? 15 : 5;
        dots.emplace_back(x, cardHeight - 13 - 5, w, 5);
        x += w + 6;
    }
    return dots;
}

void OnboardingView::advance(OnboardingStep from)
{
    if (from != step_) return;
    if (step_ == OnboardingStep::unlocks) return;
    const AppSettings& settings = model_.settings();
    if (step_ == OnboardingStep::welcome && !settings.onboardingEmailProvided() && !settings.onboardingEmailSubmitted())
        return;
    setStep(*onboardingStepFromRaw(rawValue(step_) + 1), false);
}

void OnboardingView::goBack()
{
    if (step_ == OnboardingStep::welcome) return;
    setStep(*onboardingStepFromRaw(rawValue(step_) - 1), true);
}

void OnboardingView::apply(const OnboardingCommand& command)
{
    if (command.kind == OnboardingCommand::Kind::finish) {
        if (hooks_.onComplete) hooks_.onComplete();
        return;
    }
    if (command.step == step_) return;
    setStep(command.step, rawValue(command.step) < rawValue(step_));
}

void OnboardingView::completeFromLastStep()
{
    model_.greetings().setOnboardingProgress(1.0);
    if (hooks_.onComplete) hooks_.onComplete();
}

void OnboardingView::setStep(OnboardingStep step, bool back)
{
    goingBack_ = back;
    step_ = step;
    if (screen_) {
        screen_->leaving();
        // The old screen slides out; it may be the one whose button brought us here, so it
        // goes once the slide is over (or at once when a newer slide replaces it).
        if (leavingScreen_) leavingScreen_->deleteLater();
        leavingScreen_ = screen_;
        leavingScreen_->setEnabled(false);
        // It fades out as it moves away, at its own size.
        new FadeTransition(*leavingScreen_, FadeTransition::Direction::out, 1, motion().step(), model_.scheduler());
    }
    buildScreen();
    // The new screen fades in and grows from just below its size as it moves into place.
    new FadeTransition(*screen_, FadeTransition::Direction::in, kInsertionScale, motion().step(), model_.scheduler());
    const Spring spring = motion().step();
    slide_.jumpTo(1);
    slide_.animateTo(0, spring);
    dot_.animateTo(rawValue(step), spring);
    screen_->move(back ? -width() : width(), 0);
    updateChrome(true);
    ticker_->start();
    reportProgress();
}

void OnboardingView::buildScreen()
{
    const OnboardingStep step = step_;
    const auto next = [this, step] { advance(step); };
    const bool notched = model_.usesNotchAttachedShape();
    OnboardingScreen* screen = nullptr;
    switch (step) {
    case OnboardingStep::welcome:
        screen = new WelcomeScreen(model_.settings(), notched, motion(), hooks_.submitEmail, next, this);
        break;
    case OnboardingStep::demo: screen = new DemoScreen(model_.demo(), model_, next, this); break;
    case OnboardingStep::accessibility:
        screen =
            new PermissionScreen(permissions_, PermissionStepContent::accessibility(notched), motion(), next, this);
        break;
    case OnboardingStep::calendar:
        screen = new PermissionScreen(permissions_, PermissionStepContent::calendar(notched), motion(), next, this);
        break;
    case OnboardingStep::unlocks:
        screen = new UnlocksScreen(
            permissions_, notched, motion(), [this] { completeFromLastStep(); }, this);
        break;
    }
    screen->setGeometry(rect());
    screen->show();
    screen->stackUnder(back_);
    screen_ = screen;
}

bool OnboardingView::isSliding() const { return ticker_->isTicking(); }

OnboardingMotion OnboardingView::motion() const { return {model_.scheduler(), model_.settings()}; }

void OnboardingView::updateChrome(bool animated)
{
    const bool back = step_ != OnboardingStep::welcome;
    const bool skip =
        step_ == OnboardingStep::accessibility || step_ == OnboardingStep::calendar || step_ == OnboardingStep::unlocks;
    const Spring spring = motion().bar();
    for (auto [fade, button, shown] : {std::tuple{&backFade_, back_, back}, std::tuple{&skipFade_, skip_, skip}}) {
        if (animated) {
            fade->animateTo(shown ? 1 : 0, spring);
        } else {
            fade->jumpTo(shown ? 1 : 0);
        }
        // A button on its way out takes no more clicks.
        button->setEnabled(shown);
        button->raise();
    }
    showChrome();
}

void OnboardingView::showChrome()
{
    for (auto [fade, button] : {std::pair{&backFade_, back_}, std::pair{&skipFade_, skip_}}) {
        button->setFade(fade->value());
        button->setVisible(fade->target() > 0 || fade->isMoving());
    }
}

void OnboardingView::reportProgress()
{
    model_.greetings().setOnboardingProgress(progress(step_));
    if (SettingsStore* state = model_.stateKeys()) state->setValue(onboardingResumeStepKey, rawValue(step_));
}

void OnboardingView::setWatching(bool watching)
{
    if (watching == watching_) return;
    watching_ = watching;
    if (watching) {
        permissions_.startWatching();
    } else {
        permissions_.stopWatching();
    }
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (watching_) return;
    setWatching(true);
    reportProgress();
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setWatching(false);
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    CardBackdrop::paint(painter, card);
    painter.restore();

    // The dots; the wide one glides to its step.
    const int count = int(allOnboardingSteps().size());
    double total = 0;
    std::vector<double> widths;
    for (int i = 0; i < count; ++i) {
        const double nearness = std::max(0.0, 1 - std::abs(i - dot_.value()));
        widths.push_back(5 + 10 * nearness);
        total += widths.back();
    }
    total += (count - 1) * 6;
    double x = (card.width() - total) / 2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double nearness = std::max(0.0, 1 - std::abs(i - dot_.value()));
        painter.setBrush(IslandTheme::white(0.25 + 0.65 * nearness));
        painter.drawRoundedRect(QRectF(x, card.height() - 18, widths[std::size_t(i)], 5), 2.5, 2.5);
        x += widths[std::size_t(i)] + 6;
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(IslandTheme::white(0.1), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}
