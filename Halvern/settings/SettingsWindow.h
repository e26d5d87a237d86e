#pragma once

#include "settings/SettingsPage.h"

#include <QWidget>

class AppModel;
class QLabel;

// The settings window, "Lumeva Settings". Its pages are still to be built: for now it names
// the selected page. It follows the model's pending page: when the window is shown, and on
// every later change while it is shown, it takes the pending page name, clears it, and moves
// to that page when the name is one it knows (current or older); an unknown name is dropped
// and the selection stays.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);

    SettingsPage selection() const { return selection_; }
    void select(SettingsPage page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takePendingPage();

    AppModel& model_;
    SettingsPage selection_ = SettingsPage::general;
    QLabel* title_;
    QLabel* subtitle_;
};
