#pragma once

#include "shell/island/CompactIslandRules.h"

#include <QWidget>

class AppModel;
class ArtworkView;
class EqualiserBars;

// The compact island without an accessory: a glyph left, a spacer, a glyph or text right.
class CompactIslandView : public QWidget {
    Q_OBJECT
public:
    explicit CompactIslandView(AppModel& model, QWidget* parent = nullptr);

    RestingState state() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    ArtworkView* artwork_;
    EqualiserBars* bars_;
};

// A small capsule at the bottom edge of the hovered island, a hint that it pulls down.
class PullHandle final : public QWidget {
    Q_OBJECT
public:
    explicit PullHandle(QWidget* parent = nullptr);
    static constexpr double width = 17;
    static constexpr double height = 2;
    static constexpr double bottomPadding = 1;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The resting content under the pointer: the compact row with the pull handle below it.
class HoverIslandView final : public CompactIslandView {
    Q_OBJECT
public:
    explicit HoverIslandView(AppModel& model, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PullHandle* handle_;
};
