#pragma once

#include "tray/CloudShareService.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A fraction as a whole percentage in the current locale: 0.426 reads "43%".
QString uploadPercentText(double fraction);

// What the upload card shows for the share's phase.
struct UploadPanelLook {
    enum class Mark { drive, completed, failed };
    enum class Action { done, tryAgain, connect, cancel };
    struct Button {
        Action action;
        QString title;
        bool prominent;
        QColor tint;
        friend bool operator==(const Button&, const Button&) = default;
    };

    Mark mark = Mark::drive;
    QString title;
    QString subtitle;
    bool spinner = false;
    QList<Button> buttons;

    friend bool operator==(const UploadPanelLook&, const UploadPanelLook&) = default;
};
UploadPanelLook uploadPanelLook(const CloudShareService::Phase& phase, bool isConnected, bool clientConfigured,
                                const std::optional<QString>& progressText);
