#pragma once

#include <QObject>

#include <memory>

// Whether another program records from a microphone, followed as it changes while started.
// Stopped, it watches nothing and reads as unused.
class MicrophoneUse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MicrophoneUse() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool inUse() const = 0;

    // The session's sound server.
    static std::unique_ptr<MicrophoneUse> create();

signals:
    void inUseChanged(bool inUse);
};
