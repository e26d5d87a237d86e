#pragma once

#include <IslandCore/IslandLayout.h>

#include <QWidget>

// The island's window: a frameless, always-on-top panel at the top centre of the primary
// screen that never takes the keyboard focus, drawing the resting island.
class IslandWindow final : public QWidget {
    Q_OBJECT
public:
    explicit IslandWindow(QWidget* parent = nullptr);

    island::IslandDimensions islandSize() const { return size_; }
    // Centres the window at the top of the primary screen.
    void placeOnPrimaryScreen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    island::IslandDimensions size_;
};
