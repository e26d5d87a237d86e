#pragma once

#include "platform/NearbyDevices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The state of the one AirDrop transfer.
struct AirDropPhase {
    enum class Kind { idle, sending, completed, failed };

    Kind kind = Kind::idle;
    QString message;  // shown to the user unchanged; `failed` only

    static AirDropPhase idle() { return {Kind::idle, {}}; }
    static AirDropPhase sending() { return {Kind::sending, {}}; }
    static AirDropPhase completed() { return {Kind::completed, {}}; }
    static AirDropPhase failed(QString message) { return {Kind::failed, std::move(message)}; }

    bool isIdle() const { return kind == Kind::idle; }
    bool isSending() const { return kind == Kind::sending; }

    friend bool operator==(const AirDropPhase& a, const AirDropPhase& b)
    {
        return a.kind == b.kind && (a.kind != Kind::failed || a.message == b.message);
    }
};

// What the owner is told after every phase change.
struct AirDropSnapshot {
    AirDropPhase phase;
    QList<QUrl> files;

    friend bool operator==(const AirDropSnapshot&, const AirDropSnapshot&) = default;
};

// Sends files to a nearby device (a phone or computer paired through the desktop's device link)
// and keeps the phase and file list of that one transfer. With one device in reach the files go
// to it at once; with several the transfer waits in `sending` for a choice (the card's chooser,
// sendTo). The transfer completes when the link takes the files, and fails with the link's
// reason, or when the chosen device goes out of reach first. Without a link or a device in reach
// nothing can be sent (canSend): the island then offers no way to send, and a send fails at once
// with the unavailable message.
class AirDropService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(AirDropPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QList<QUrl> files READ files NOTIFY filesChanged)

public:
    // The failures of a send: no device to send to, or items that are not local files.
    static const QString unavailableMessage;
    static const QString refusedItemsMessage;

    // Without `nearby` nothing can ever be sent.
    explicit AirDropService(NearbyDevices* nearby = nullptr, QObject* parent = nullptr);

    const AirDropPhase& phase() const { return phase_; }
    const QList<QUrl>& files() const { return files_; }

    // Whether a device is in reach to send to; announced by nearbyChanged.
    bool canSend() const { return !devices().isEmpty(); }
    QList<NearbyDevice> devices() const;
    // While sending waits for the user to choose among several devices.
    bool isChoosing() const { return phase_.isSending() && choosing_; }
    // The device the files go to; none while choosing or previewing.
    const std::optional<NearbyDevice>& recipient() const { return recipient_; }

    // Called after every phase change with the phase just set and the current files.
    std::function<void(const AirDropSnapshot&)> onUpdate;

    // Nothing for an empty list; otherwise keeps the files and starts the transfer.
    void send(const QList<QUrl>& files);
    // The user chose `deviceId` while choosing: the files go there.
    void sendTo(const QString& deviceId);
    // Shows the sending state for `files` without sending anything (a settings preview).
    void preview(const QList<QUrl>& files);
    // Back to idle with no files; an answer still on its way is ignored.
    void reset();

    // The outcome of a transfer; the files stay for a retry.
    void sharingCompleted();
    void sharingFailed(const QString& message);

signals:
    void phaseChanged(const AirDropPhase& phase);
    void filesChanged(const QList<QUrl>& files);
    // The devices in reach changed (and with them, perhaps, canSend).
    void nearbyChanged();

private:
    void setFiles(QList<QUrl> files);
    void changePhase(AirDropPhase phase);
    void start(const NearbyDevice& device);
    void followDevices();

    NearbyDevices* nearby_;
    AirDropPhase phase_;
    QList<QUrl> files_;
    bool choosing_ = false;
    std::optional<NearbyDevice> recipient_;
    // Counts the transfers, so the answer to one given up is dropped.
    quint64 transfer_ = 0;
};
