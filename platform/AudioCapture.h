#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// The microphone: the desktop's default audio input, recorded as signed 16-bit mono samples at
// a rate the caller picks, in buffers of a fixed number of frames. Recording runs on a thread of
// its own, which also measures each buffer's level; buffers and levels arrive on the thread that
// made the capture. The stream exists only between start() and stop().
class AudioCapture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioCapture() override = default;

    // Opens the default input; opened() or failed() follows on a later turn.
    virtual void start(int sampleRate, int framesPerBuffer) = 0;
    // Closes the input; no signal of the stopped stream comes after this.
    virtual void stop() = 0;
    // Between start() and stop() (or a failure).
    virtual bool isRunning() const = 0;

    // The level meter of the dictation views: the buffer's RMS in decibels of full scale, from
    // -55 dB (0) to 0 dB (1), linear in between. Silence, and no samples, give 0.
    static double normalizedLevel(const std::int16_t* samples, qsizetype count);

    // PulseAudio's default source, through the process's sound-server connection.
    static std::unique_ptr<AudioCapture> create();

signals:
    void opened();
    // Why the input cannot be recorded (any more); the stream is gone.
    void failed(const QString& reason);
    // One buffer of samples and its level.
    void buffer(const QByteArray& samples, double level);
};
