#pragma once

#include "platform/AudioCapture.h"

// A microphone the test drives: it records the requests and delivers what the test says.
class FakeAudioCapture final : public AudioCapture {
public:
    using AudioCapture::AudioCapture;
    void start(int rate, int frames) override
    {
        running = true;
        sampleRate = rate;
        framesPerBuffer = frames;
        ++starts;
    }
    void stop() override
    {
        if (running) ++stops;
        running = false;
    }
    bool isRunning() const override { return running; }

    void open() { emit opened(); }
    void fail(const QString& reason)
    {
        running = false;
        emit failed(reason);
    }
    void deliver(const QByteArray& samples, double level) { emit buffer(samples, level); }

    bool running = false;
    int sampleRate = 0;
    int framesPerBuffer = 0;
    int starts = 0;
    int stops = 0;
};
