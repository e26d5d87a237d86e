// Runs dictation for a while with the real recogniser and microphone and prints what it hears:
//   dictation_probe [--seconds N] [--insert] [--wav FILE] [--locale en-US]
// "partial: …" for each change of the live transcript, "final: …" for each finished phrase,
// "error: …" when the run fails. With --insert every phrase is also typed into the focused
// field (XTest on $DISPLAY); with --wav a 16 kHz mono 16-bit WAV file stands in for the
// microphone.
#include "dictation/PocketSphinxEngine.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "dictation/WavAudio.h"
#include "foundation/Scheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const char* kind, const QString& text)
{
    std::printf("%s: %s\n", kind, text.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "How long to listen.", "N", "10");
    const QCommandLineOption insertOption("insert", "Type each phrase into the focused field.");
    const QCommandLineOption wavOption("wav", "Listen to a WAV file instead of the microphone.", "file");
    const QCommandLineOption localeOption("locale", "The dictation language (BCP 47).", "locale");
    parser.addOptions({secondsOption, insertOption, wavOption, localeOption});
    parser.process(app);

    RealScheduler scheduler;
    std::unique_ptr<AudioCapture> capture =
        parser.isSet(wavOption) ? std::make_unique<WavFileCapture>(parser.value(wavOption)) : AudioCapture::create();
    TranscriptionService service(scheduler, std::make_unique<PocketSphinxEngine>(), std::move(capture));
    const QString locale = parser.value(localeOption);
    service.preferredLocale = [locale] { return locale; };
    TextInserter inserter;
    const bool insert = parser.isSet(insertOption);
    QObject::connect(&service, &TranscriptionService::transcriptChanged, [&](const QString& transcript) {
        if (service.isListening() && !transcript.isEmpty()) say("partial", transcript);
    });
    service.onFinalizedText = [&](const QString& text) {
        say("final", text);
        if (insert && !inserter.insert(text)) say("error", QStringLiteral("the phrase could not be typed"));
    };
    QObject::connect(&service, &TranscriptionService::errorMessageChanged, [&](const std::optional<QString>& message) {
        if (!message) return;
        say("error", *message);
        app.exit(1);
    });
    QObject::connect(&service, &TranscriptionService::isListeningChanged, [](bool listening) {
        if (listening) std::fprintf(stderr, "listening\n");
    });

    service.requestAccessAndStart();
    QTimer::singleShot(int(parser.value(secondsOption).toDouble() * 1000), &app, [&] {
        service.stop();
        app.quit();
    });
    return app.exec();
}
