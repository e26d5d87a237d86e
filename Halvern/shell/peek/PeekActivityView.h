#pragma once

#include "core/TransientActivity.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppModel;

// The short display the island grows into when something happens. The activities shown
// beside the notch (volume, brightness, battery, devices, AirDrop, focus, media) use the
// system-HUD peek; a message shows the newest notification; the home activity greets; every
// other activity shows a card with its glyph, title and subtitle, and its level when it has
// one.
class PeekActivityView final : public QWidget {
    Q_OBJECT
public:
    explicit PeekActivityView(AppModel& model, QWidget* parent = nullptr);

    // What the peek shows: the model's transient, or, once the model has cleared it while the
    // island shrinks back, the last one it had.
    const std::optional<TransientActivity>& shown() const { return shown_; }
    QWidget* body() const { return body_; }

    enum class Layout { hud, message, greeting, card };
    // The layout for the shown transient; `hasMessage`: the inbox has a newest notification.
    static Layout layoutFor(const std::optional<TransientActivity>& shown, bool hasMessage);
    Layout layout() const { return layout_; }
    // The two colours of a card's glyph, first to last.
    static QList<QColor> glyphColors(const std::optional<TransientActivity>& shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    Layout currentLayout() const;
    void rebuild();

    AppModel& model_;
    std::optional<TransientActivity> shown_;
    Layout layout_ = Layout::card;
    QWidget* body_ = nullptr;
};
