#include "onboarding/OnboardingWindowController.h"

#include "core/AppModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr QSize kWindowSize{440, 512};

// The wizard's window: Escape closes it, and its owner hears of every close.
class OnboardingWindow final : public QWidget {
public:
    explicit OnboardingWindow(OnboardingStep step)
    {
        setWindowTitle(QStringLiteral("Welcome to Lumeva"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(kWindowSize);
        auto* label = new QLabel(QStringLiteral("Welcome to Lumeva\n\nStep: %1").arg(name(step)), this);
        label->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
    }

    std::function<void()> onClose;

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
        if (event->isAccepted() && onClose) onClose();
    }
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

void OnboardingWindowController::present(OnboardingStep startStep)
{
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    auto* window = new OnboardingWindow(startStep);
    window->onClose = [this] { windowClosed(); };
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(placement(window->size(), screen->geometry(), screen->availableGeometry()));
    }
    window_ = window;
    step_ = startStep;
    model_.setOnboardingProgress(0.0);
    window->show();
    window->raise();
    window->activateWindow();
}

void OnboardingWindowController::windowClosed()
{
    model_.setOnboardingProgress(std::nullopt);
    window_ = nullptr;
    step_.reset();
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
