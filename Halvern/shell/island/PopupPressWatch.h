#pragma once

#include <QObject>

#include <optional>

// The island's pop-up menus own the clicks made while they are open: a press on a menu, or one
// elsewhere that only closes it, is the menu's and not a click beside the island. Presses seen
// on the desktop arrive apart from Qt's own, in either order, so the watch also remembers the
// time of the last press a pop-up received.
class PopupPressWatch final : public QObject {
    Q_OBJECT
public:
    explicit PopupPressWatch(QObject* parent = nullptr);

    // Whether the press at `time` (window-system milliseconds) went to a pop-up menu: one is
    // open now, or one received that very press.
    bool tookPress(quint32 time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<quint32> lastPopupPress_;        // a pop-up's press not yet reported by the desktop
    std::optional<quint32> pressSeenDuringPopup_;  // a press the desktop reported while a pop-up was open
};
