#pragma once

#include "calendar/CallSessionMonitor.h"
#include "shell/calendar/CallRules.h"
#include "core/IncomingCall.h"
#include "foundation/Scheduler.h"
#include "shell/island/CompactAccessoryView.h"
#include "shell/kit/FrameTicker.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

// The provider's tile: Meet's green square with a camera, Zoom's own icon from its desktop entry,
// else a camera glyph.
void paintCallProviderIcon(QPainter& painter, const CallSessionMonitor::Provider& provider, const QRectF& frame);

// Shakes one control sideways each time the call reports that a command of its kind failed:
// three swings of 4 pt either side over 0.4 s, coming to rest in place. Only changes count: the
// failure already there when the view is made, a failure cleared to none and another control's
// failure shake nothing. Every failure carries a new nonce, so a second one shakes again.
class ShakeOn {
public:
    // `apply` receives the control's sideways offset in points on every frame of a shake.
    ShakeOn(CallSessionMonitor::ControlKind kind, Scheduler& scheduler, std::function<void(double offset)> apply);

    // The session's failure as it stands now.
    void follow(const std::optional<CallSessionMonitor::ControlFailure>& failure);
    bool isShaking() const { return ticker_.isTicking(); }

    static constexpr double duration = 0.4;
    // The offset at `phase`: 0 at every whole phase, three swings between two.
    static double offset(double phase);

private:
    bool step(double seconds);

    CallSessionMonitor::ControlKind kind_;
    std::function<void(double)> apply_;
    FrameTicker ticker_;
    std::optional<std::optional<CallSessionMonitor::ControlFailure>> seen_;  // none before the first
    double phase_ = 0;
    double from_ = 0;
    double target_ = 0;
    double elapsed_ = 0;
};

// ---- The views -------------------------------------------------------------------------------------

class CallCircleButton;

// The expanded meeting card: the provider, the call's title and who is in it, the elapsed time
// and whether the microphone is live, over four round buttons that go to the monitor. Without a
// call, "No active call". The elapsed time is read each second while the card is on screen.
class CallExpandedView final : public QWidget {
    Q_OBJECT
public:
    CallExpandedView(CallSessionMonitor& monitor, Scheduler& scheduler, QWidget* parent = nullptr);
    ~CallExpandedView() override;

    const QString& elapsedText() const { return elapsed_; }
    const std::array<CallCircleButton*, 4>& buttons() const { return buttons_; }
    bool isTicking() const { return tick_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void readClock();
    void place();
    void startTicking();

    CallSessionMonitor& monitor_;
    Scheduler& scheduler_;
    std::optional<CallSessionMonitor::Session> session_;
    std::array<CallCircleButton*, 4> buttons_{};
    std::array<std::unique_ptr<ShakeOn>, 4> shakes_;
    QString elapsed_;
    TaskHandle tick_;
};

// A round button of the call card: a 44 pt circle with the symbol over a caption.
class CallCircleButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CallCircleButton(QWidget* parent = nullptr);

    void setLook(const CallButtonLook& look);
    const CallButtonLook& look() const { return look_; }
    QSize sizeHint() const override;
    // Draws the face this many points to the right (a shake).
    void setShakeOffset(double offset);
    double shakeOffset() const { return shakeOffset_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CallButtonLook look_{CallSessionMonitor::ControlKind::mic, {}, {}, CallButtonStyle::idle, {}, true};
    bool hovering_ = false;
    double shakeOffset_ = 0;
};

// A small chip of the compact call accessory: the symbol on a faint rounded plate.
class CallChipButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CallChipButton(QWidget* parent = nullptr);

    void setLook(const CallChipLook& look);
    const CallChipLook& look() const { return look_; }
    QSize sizeHint() const override { return {30, 26}; }
    // Draws the face this many points to the right (a shake).
    void setShakeOffset(double offset);
    double shakeOffset() const { return shakeOffset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallChipLook look_;
    double shakeOffset_ = 0;
};

// The running call beside the notch: the provider and the elapsed time on the left, the
// microphone and leave chips on the right. The time is read each second while on screen.
class CompactCallIslandView final : public CompactAccessoryView {
    Q_OBJECT
public:
    CompactCallIslandView(CallSessionMonitor& monitor, Scheduler& scheduler, FlankLedger& flanks, double notchGapWidth,
                          QWidget* parent = nullptr);

    QString elapsedText() const;
    CallChipButton* micChip() const { return mic_; }
    CallChipButton* leaveChip() const { return leave_; }
    bool isTicking() const { return tick_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void readClock();

    CallSessionMonitor& monitor_;
    Scheduler& scheduler_;
    IslandLabel* elapsed_;
    QWidget* icon_;
    CallChipButton* mic_;
    CallChipButton* leave_;
    ShakeOn micShake_;
    ShakeOn leaveShake_;
    std::optional<CallSessionMonitor::Session> session_;
    TaskHandle tick_;
};

// The ringing-call card of the settings' preview: the caller's initials in a round avatar, where
// the call comes from, the name, and Decline and Accept, which both put the card away (no
// telephone call is ever answered here). Without a call it reads "Incoming Call".
class IncomingCallActivityView final : public QWidget {
    Q_OBJECT
public:
    // `dismiss` puts the card and its call away.
    IncomingCallActivityView(std::optional<IncomingCall> call, std::function<void()> dismiss,
                             QWidget* parent = nullptr);

    void setCall(std::optional<IncomingCall> call);

    // "?" when the name gives none.
    QString avatarText() const;
    QAbstractButton* declineButton() const { return decline_; }
    QAbstractButton* acceptButton() const { return accept_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::optional<IncomingCall> call_;
    std::function<void()> dismiss_;
    QAbstractButton* decline_;
    QAbstractButton* accept_;
};
