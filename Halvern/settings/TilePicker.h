#pragma once

#include "settings/SettingsBinding.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

// One choice of a `TilePicker`: the value it writes, its caption and its symbol.
struct TileOption {
    QString id;
    QString label;
    QString symbol;
    QColor symbolColor;  // the symbol's colour while the tile is chosen
};

// One tile of a picker: a dark symbol box, outlined in the accent when chosen, over its caption.
class TilePickerTile final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TilePickerTile(TileOption option, QWidget* parent = nullptr);

    const TileOption& option() const { return option_; }
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileOption option_;
    bool chosen_ = false;
};

// A row of tiles sharing its width, one per option; the tile whose id is the selection is
// chosen (none when the selection matches no option), and a click writes its id.
class TilePicker final : public QWidget {
    Q_OBJECT
public:
    TilePicker(std::vector<TileOption> options, SettingsBinding<QString> selection, QWidget* parent = nullptr);

    const std::vector<TilePickerTile*>& tiles() const { return tiles_; }

private:
    void follow();

    SettingsBinding<QString> selection_;
    std::vector<TilePickerTile*> tiles_;
};
