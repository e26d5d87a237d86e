#pragma once

#include "foundation/AppSettings.h"
#include "settings/SettingsBinding.h"

#include <QWidget>

#include <functional>

// Small pieces the pages share.

// A binding to one stored preference of AppSettings by its name: SETTING(settings, mediaEnabled,
// setMediaEnabled).
#define LUMEVA_SETTING(settings, name, setter) \
    bindSetting(settings, &AppSettings::name, &AppSettings::setter, &AppSettings::name##Changed)

// Shows `widget` while `shown` holds, re-asked on each of the `changes` signals of `source` (for as long as
// the widget lives).
template <typename Source, typename... Signals>
void showWhile(QWidget* widget, const std::function<bool()>& shown, Source* source, Signals... changes)
{
    widget->setVisible(shown());
    (QObject::connect(source, changes, widget, [widget, shown] { widget->setVisible(shown()); }), ...);
}

// Enables `widget` while `enabled` holds, re-asked as in showWhile.
template <typename Source, typename... Signals>
void enableWhile(QWidget* widget, const std::function<bool()>& enabled, Source* source, Signals... changes)
{
    widget->setEnabled(enabled());
    (QObject::connect(source, changes, widget, [widget, enabled] { widget->setEnabled(enabled()); }), ...);
}

// A row's hairline that comes and goes without rebuilding the row: laid over the bottom edge of
// its parent row, from the row inset to the right edge.
class RowDividerOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit RowDividerOverlay(QWidget* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
};
