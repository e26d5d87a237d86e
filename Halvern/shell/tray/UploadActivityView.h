#pragma once

#include "shell/tray/UploadRules.h"
#include "tray/CloudShareService.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CardButton;
class FrameTicker;
class QRCodeImage;
class Scheduler;

// What the upload card asks of the island around it.
struct UploadActions {
    std::function<void()> close;  // "Done"
};

// The expanded island's upload card: the share's phase with the Drive mark, a check or a
// warning, a line of explanation, and below it the progress bar with its percentage, or the
// finished link with its QR code, copy button and "Done", or the buttons of the phase. It keeps
// nothing of its own and follows the service.
class UploadActivityView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double qrSide = 104;
    static constexpr double linkCapsuleHeight = 30;

    UploadActivityView(CloudShareService& service, Scheduler& scheduler, UploadActions actions,
                       QWidget* parent = nullptr);
    ~UploadActivityView() override;

    const UploadPanelLook& look() const { return look_; }
    QList<CardButton*> buttons() const { return buttons_; }
    CardButton* copyButton() const { return copy_; }
    QRCodeImage* qrCode() const { return qr_; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void place();
    void trigger(UploadPanelLook::Action action);
    void spin();
    QRectF bottomRow() const;
    QRectF capsule() const;

    CloudShareService& service_;
    UploadActions actions_;
    UploadPanelLook look_;
    CloudShareService::Phase phase_;
    QList<CardButton*> buttons_;
    CardButton* copy_ = nullptr;
    QRCodeImage* qr_ = nullptr;
    QString qrLink_;
    double turn_ = 0;
    std::unique_ptr<FrameTicker> spinner_;
};
