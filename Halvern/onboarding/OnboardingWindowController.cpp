#include "onboarding/OnboardingWindowController.h"

#include "shell/island/OnboardingGlow.h"

#include "core/AppModel.h"
#include "foundation/AppSettings.h"
#include "foundation/SettingsStore.h"
#include "media/WeatherService.h"
#include "onboarding/EmailSignup.h"
#include "onboarding/OnboardingView.h"
#include "sensing/PermissionsService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The wizard's window: frameless, focusable, dragged by its background; Escape closes it and
// its owner hears of every close.
class OnboardingWindow final : public QWidget {
public:
    explicit OnboardingWindow(bool translucent)
    {
        setWindowTitle(QStringLiteral("Welcome to Lumeva"));
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(OnboardingView::kSize);
        setFocusPolicy(Qt::StrongFocus);
        if (translucent) {
            setAttribute(Qt::WA_TranslucentBackground);
        } else {
            // Without a compositor the corners would show black: the window is cut to the card.
            QPainterPath card;
            card.addRoundedRect(QRectF(rect()), OnboardingView::kCornerRadius, OnboardingView::kCornerRadius);
            setMask(QRegion(card.toFillPolygon().toPolygon()));
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    std::function<void()> onClose;
    std::function<bool(QWindow&)> startSystemMove;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose) {
            const auto closed = std::move(onClose);
            onClose = nullptr;
            closed();
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressedAt_ = event->globalPosition().toPoint();
        dragFrom_.reset();
    }
    // The move starts once the pointer moves with the button held: a window manager asked to
    // move a window after the button is already up (a quick click) would keep it stuck to the
    // pointer. The window system moves the window where it can; elsewhere it follows by hand.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton)) {
            pressedAt_.reset();
            dragFrom_.reset();
            return;
        }
        const QPoint at = event->globalPosition().toPoint();
        if (pressedAt_ && (at - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            const QPoint from = *std::exchange(pressedAt_, std::nullopt);
            if (windowHandle() &&
                (startSystemMove ? startSystemMove(*windowHandle()) : windowHandle()->startSystemMove()))
                return;
            dragFrom_ = from - pos();
        }
        if (dragFrom_) move(at - *dragFrom_);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressedAt_.reset();
        dragFrom_.reset();
    }

private:
    std::optional<QPoint> pressedAt_;  // the button is held since it went down here
    std::optional<QPoint> dragFrom_;
};

}  // namespace

OnboardingWindowController::OnboardingWindowController(AppModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
}

OnboardingWindowController::~OnboardingWindowController()
{
    if (!window_) return;
    static_cast<OnboardingWindow*>(window_.data())->onClose = nullptr;
    delete window_.data();
}

PermissionsService& OnboardingWindowController::permissions()
{
    // A grant that shows the settings leaves the wizard in front, where its row says what to do.
    if (!permissions_) permissions_ = model_.makePermissionsService(AppModel::SettingsPlacement::behind);
    return *permissions_;
}

std::optional<OnboardingStep> OnboardingWindowController::step() const
{
    if (!view_) return std::nullopt;
    return view_->step();
}

void OnboardingWindowController::present(OnboardingStep startStep)
{
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    didFinish_ = false;
    auto* window = new OnboardingWindow(!hasCompositor || hasCompositor());
    const QPointer<OnboardingWindowController> self(this);
    auto* view = new OnboardingView(model_, permissions(), startStep,
                                    {.onComplete =
                                         [self] {
                                             if (self) self->finish();
                                         },
                                     .submitEmail =
                                         [self](const QString& text) {
                                             if (self) self->submitEmail(text);
                                         }},
                                    window);
    window->layout()->addWidget(view);
    window->onClose = [this] { windowClosed(); };
    window->startSystemMove = startSystemMove;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(placement(window->size(), screen->geometry(), screen->availableGeometry()));
    }
    window_ = window;
    view_ = view;
    model_.greetings().setOnboardingProgress(0.0);
    window->show();
    window->raise();
    window->activateWindow();
}

void OnboardingWindowController::apply(const OnboardingCommand& command)
{
    if (!view_) return;
    view_->apply(command);
}

void OnboardingWindowController::finish()
{
    didFinish_ = true;
    AppSettings& settings = model_.settings();
    settings.setHasCompletedOnboarding(true);
    if (SettingsStore* state = model_.stateKeys()) state->remove(onboardingResumeStepKey);
    if (settings.lockScreenEnabled() && settings.lockScreenWeatherEnabled()) {
        weatherTask_ =
            model_.scheduler().after(kWeatherRefreshDelay, [this] { model_.services().weather().refreshNow(); });
    }
    const std::optional<double> progress = model_.greetings().onboardingProgress();
    if (progress && *progress >= 1.0) {
        model_.greetings().celebrateOnboardingSetup();
    } else {
        model_.greetings().setOnboardingProgress(std::nullopt);
    }
    if (window_) window_->close();
}

void OnboardingWindowController::windowClosed()
{
    model_.demo().cancel();
    if (!model_.greetings().isCelebrating()) model_.greetings().setOnboardingProgress(std::nullopt);
    window_ = nullptr;
    view_ = nullptr;
    if (!didFinish_) return;
    // A grant that applies only to a new process: the app restarts once the window is gone.
    // Linux grants apply at once, so only a backend that asks for it gets here.
    if (permissions().fullDiskAwaitingRelaunch() &&
        permissions().status(PermissionsService::Kind::fullDisk) != PermissionsService::Status::granted) {
        const double delay = model_.greetings().isCelebrating() ? kRelaunchAfterCelebration : kRelaunchDelay;
        relaunchTask_ = model_.scheduler().after(delay, [this] {
            qCInfo(lcOnboarding) << "relaunching for a permission granted during setup";
            if (relaunch) relaunch({QStringLiteral("--silent-relaunch")});
        });
    }
}

QNetworkAccessManager& OnboardingWindowController::network()
{
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

void OnboardingWindowController::submitEmail(const QString& text)
{
    if (!EmailSignup::isValidAddress(text)) return;
    AppSettings& settings = model_.settings();
    if (settings.onboardingEmailProvided()) return;
    const QString address = EmailSignup::normalised(text);
    settings.setOnboardingEmailProvided(true);
    if (checkInEmail) checkInEmail(address);
    EmailSignup::subscribe(network(), settings.webServiceBaseURL(), address, this, [this](bool accepted) {
        qCInfo(lcOnboarding) << "sign-up" << (accepted ? "accepted" : "not accepted");
        if (accepted) model_.settings().setOnboardingEmailSubmitted(true);
    });
}

QPoint OnboardingWindowController::placement(QSize size, const QRect& screen, const QRect& available)
{
    const int availableBottom = available.y() + available.height();
    int top = std::max(available.y() + 20, screen.y() + 310);
    if (top + size.height() > availableBottom - 20) {
        const int centredTop = available.y() + (available.height() - size.height()) / 2;
        top = std::min(availableBottom - 20 - size.height(), centredTop);
    }
    return {available.x() + (available.width() - size.width()) / 2, top};
}
