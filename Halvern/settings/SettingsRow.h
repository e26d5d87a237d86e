#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

class QFrame;
class SettingsText;

// The info button after a row's title: "info.circle", brighter while its help is open.
class SettingsInfoButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsInfoButton(QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return lit_; }
    // The symbol's opacity: 0.7 while the help is open, 0.3 otherwise.
    double symbolOpacity() const { return lit_ ? 0.7 : 0.3; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
};

// One line of a settings card, 44 high: the title, an info button when there is help, and a
// control at the trailing edge. The info button opens the help below itself in a popover at
// most 260 wide; hovering over it shows the help as a tooltip. The help is not kept: a row
// shown anew starts with it closed.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    // `trailing` may be null for a row without a control; the row takes it over.
    SettingsRow(QString title, std::optional<QString> help, bool divider, QWidget* trailing, QWidget* parent = nullptr);
    ~SettingsRow() override;

    SettingsText* titleText() const { return title_; }
    void setTitle(const QString& title);
    const std::optional<QString>& help() const { return help_; }
    // Changes the help text; an info button appears or goes with it.
    void setHelp(const std::optional<QString>& help);
    SettingsInfoButton* infoButton() const { return info_; }
    QWidget* trailing() const { return trailing_; }
    bool hasDivider() const { return divider_; }

    bool showingHelp() const;
    void setShowingHelp(bool showing);
    // The popover while it is open.
    QFrame* helpPopover() const { return popover_; }

    static constexpr int kHelpWidth = 260;

signals:
    void showingHelpChanged(bool showing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureInfoButton();

    SettingsText* title_;
    std::optional<QString> help_;
    bool divider_;
    QWidget* trailing_;
    SettingsInfoButton* info_ = nullptr;
    QFrame* popover_ = nullptr;
};
