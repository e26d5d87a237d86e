#pragma once

#include "dictation/SpeechEngine.h"
#include "platform/AudioCapture.h"

#include <QByteArray>
#include <QString>

// Reads a RIFF WAVE file of the recogniser's audio: PCM, 16-bit, mono, at the expected rate.
// Anything else, a broken header or more than `maxSampleBytes` of samples is an error.
struct WavAudio {
    static constexpr qsizetype kMaxSampleBytes = 64 * 1024 * 1024;  // half an hour at 16 kHz

    QByteArray samples;  // signed 16-bit little endian
    QString error;       // empty when read

    static WavAudio read(const QByteArray& file, int expectedSampleRate, qsizetype maxSampleBytes = kMaxSampleBytes);
};

// A microphone that plays a WAV file: on start it reads the file and, on later turns, delivers
// its samples in buffers of the requested size, then a second of silence so that the last
// phrase ends; a file that cannot be read fails the start.
class WavFileCapture final : public AudioCapture {
public:
    explicit WavFileCapture(QString path, QObject* parent = nullptr);
    void start(int sampleRate, int framesPerBuffer) override;
    void stop() override
    {
        ++generation_;
        running_ = false;
    }
    bool isRunning() const override { return running_; }

private:
    QString path_;
    bool running_ = false;
    quint64 generation_ = 0;
};
