#pragma once

#include <QObject>

#include <optional>

// Presses on this app's own windows (the setup window, settings) reach Qt and the desktop's
// pointer monitor apart, in either order. When the desktop reports a press only after Qt
// delivered it, its click may already have acted, opening something on the island: the press
// was made beside what the island showed then, not beside what the click opened since.
class OwnWindowPresses final : public QObject {
    Q_OBJECT
public:
    explicit OwnWindowPresses(QObject* parent = nullptr);

    // Whether the press at `time` (window-system milliseconds) went to one of this app's
    // windows and the island changed after Qt delivered it.
    bool islandChangedSince(quint32 time) const;

public slots:
    // What the island shows changed.
    void islandChanged() { ++islandChanges_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        quint32 time = 0;
        quint64 islandChanges = 0;  // the count of island changes when Qt delivered it
    };
    std::optional<Press> lastPress_;
    quint64 islandChanges_ = 0;
};
