#pragma once

#include <QMenu>
#include <QRect>

// A pop-up menu drawn like the island: a rounded dark sheet with a hairline edge, light rows
// and rounded highlights, without the window system's square frame or shadow. Any menu the
// island opens is one (the ⋯ menu, the context menus of the island, its messages and its
// tray cards).
class DarkMenu final : public QMenu {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 12;

    explicit DarkMenu(QWidget* parent = nullptr);

    // Where a menu of `size` opens under `anchor` (global coordinates) so that it stays within
    // `bounds` (the card it belongs to) and `screen`: its trailing edge under the anchor's
    // trailing edge, `gap` below it, moved in where it would stick out; above the anchor when
    // there is no room below.
    static QPoint placeBelow(const QRect& anchor, const QSize& size, const QRect& bounds, const QRect& screen, int gap);
    // Opens the menu under `anchor` (a widget), kept within `bounds` (global coordinates).
    void popUpBelow(QWidget* anchor, const QRect& bounds, int gap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
