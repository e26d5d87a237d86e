#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/subscribe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct pa_threaded_mainloop;
struct pa_time_event;

// The process's one connection to the session's PulseAudio server (or PipeWire's PulseAudio
// server). libpulse runs on a thread of its own; what it learns is queued to the thread that
// made the client, so that no caller ever waits on the server. When there is no server, or it
// goes away, the client tries again on its own thread, sooner at first and then every
// kMaxRetryDelayMs while none answers.
//
// It follows the default output (sink) itself. Other parts of the app follow more (programs
// recording, the microphone) by adding a Watcher: the connection subscribes to the union of the
// watchers' events and tells each one when it is ready and when it is lost.
class PulseAudioClient final : public QObject {
    Q_OBJECT
public:
    // The default output as the server reports it.
    struct Sink {
        QString name;         // the server's identifier, used to address it
        QString description;  // as the server gives it: any local program can name an output
        double volume = 0.0;  // the channels' average of normal volume: 1.0 is normal, boosts go above
        bool muted = false;
        friend bool operator==(const Sink&, const Sink&) = default;
    };

    // Follows part of the server. Every call comes with the connection locked, on the client's
    // own thread (the `ready` that addWatcher gives at once: on the adding thread); a watcher
    // queries and reads `context` there, and must not block.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        // The server events this watcher needs.
        virtual pa_subscription_mask_t events() const = 0;
        // The connection is (again) ready: the time to read the state the events will update.
        virtual void ready(pa_context* context) = 0;
        virtual void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) = 0;
        // The server went away, or refused us; `error` is libpulse's code for why (PA_ERR_ACCESS:
        // it will not serve this client). `ready` comes again when it returns.
        virtual void lost(int error) = 0;
        // Taken off the connection: the time to cancel the operations it still has running,
        // whose callbacks would otherwise outlive it.
        virtual void removed() {}
    };

    static constexpr int kFirstRetryDelayMs = 250;
    static constexpr int kMaxRetryDelayMs = 10000;

    // The client of this process, made at first use and shut down when its last user lets go.
    // Its signals come on the thread that first asked for it.
    static std::shared_ptr<PulseAudioClient> shared();

    explicit PulseAudioClient(QObject* parent = nullptr);
    ~PulseAudioClient() override;
    PulseAudioClient(const PulseAudioClient&) = delete;
    PulseAudioClient& operator=(const PulseAudioClient&) = delete;

    // Whether the client's thread runs; false when libpulse could not even start one.
    bool isRunning() const { return mainloop_ != nullptr; }
    bool isConnected() const { return connected_; }
    // The default output, or nothing while no server answers or it has none.
    std::optional<Sink> defaultSink() const { return defaultSink_; }

    // Sets every channel of the default output to `volume` of normal (above 1.0 boosts), or its
    // mute. False when there is no default output known. The result comes back through
    // defaultSinkChanged.
    bool setDefaultSinkVolume(double volume);
    bool setDefaultSinkMuted(bool muted);

    // Starts following what `watcher` needs; it is told `ready` at once when connected. The
    // watcher must stay alive until removed; removing it waits for a call in progress to end and
    // tells it `removed`, where it cancels the operations it still has running.
    void addWatcher(Watcher* watcher);
    void removeWatcher(Watcher* watcher);

signals:
    void connectedChanged(bool connected);
    void defaultSinkChanged(const std::optional<PulseAudioClient::Sink>& sink);

private:
    class DefaultSinkWatcher;

    // These run on the client's thread with the connection locked.
    void connectToServer();
    void dropContext();
    void scheduleRetry();
    void updateSubscription();
    static void onContextState(pa_context* context, void* self);
    static void onContextEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);

    // These run on the thread that made the client.
    void applyConnected(bool connected);
    void applyDefaultSink(const std::optional<Sink>& sink);

    QByteArray applicationName_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    // Owned by the client's thread: touched only with the connection locked.
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    int retryDelayMs_ = kFirstRetryDelayMs;
    bool absenceLogged_ = false;
    std::vector<Watcher*> watchers_;
    std::unique_ptr<DefaultSinkWatcher> defaultSinkWatcher_;

    // The state as last queued to the client's owner thread.
    bool connected_ = false;
    std::optional<Sink> defaultSink_;
};
