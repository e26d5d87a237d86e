#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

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

// Sends files through AirDrop and keeps the phase and file list of that one transfer. There is
// no AirDrop on this platform, so every send fails at once with the unavailable message; the
// phases, the settings preview and the owner's updates behave as with a real transfer.
class AirDropService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(AirDropPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QList<QUrl> files READ files NOTIFY filesChanged)

public:
    // The failures of a send: no AirDrop on this computer, or items it refuses.
    static const QString unavailableMessage;
    static const QString refusedItemsMessage;

    using QObject::QObject;

    const AirDropPhase& phase() const { return phase_; }
    const QList<QUrl>& files() const { return files_; }

    // Called after every phase change with the phase just set and the current files.
    std::function<void(const AirDropSnapshot&)> onUpdate;

    // Nothing for an empty list; otherwise keeps the files and starts the transfer.
    void send(const QList<QUrl>& files);
    // Shows the sending state for `files` without sending anything (a settings preview).
    void preview(const QList<QUrl>& files);
    // Back to idle with no files.
    void reset();

    // The outcome of a transfer, as the sharing backend reports it; the files stay for a retry.
    void sharingCompleted();
    void sharingFailed(const QString& message);

signals:
    void phaseChanged(const AirDropPhase& phase);
    void filesChanged(const QList<QUrl>& files);

private:
    void setFiles(QList<QUrl> files);
    void changePhase(AirDropPhase phase);

    AirDropPhase phase_;
    QList<QUrl> files_;
};
