#pragma once

#include "platform/DesktopPermissions.h"

#include <QObject>

#include <memory>

// Whether the session's sound server would let this process record, followed from the first
// reading on (unknown until the server answers): the microphone's reading among the desktop's
// permissions.
class MicrophoneAccess : public QObject {
    Q_OBJECT
public:
    using Microphone = DesktopPermissions::Microphone;

    using QObject::QObject;
    ~MicrophoneAccess() override = default;

    virtual Microphone state() const = 0;

    // The session's sound server.
    static std::unique_ptr<MicrophoneAccess> create();

signals:
    void stateChanged(DesktopPermissions::Microphone state);
};
