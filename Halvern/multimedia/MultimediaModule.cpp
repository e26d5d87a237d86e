#include "foundation/MediaModule.h"

#include <QByteArray>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtGlobal>

#include <memory>

// The media module: the one part of the app that links Qt Multimedia, loaded with the first cue
// played or clip shown (MediaModule::loaded).

namespace {

// Chooses the ffmpeg backend, unless QT_MEDIA_BACKEND already names one, before the first Qt
// Multimedia object is made: the backend is fixed for the process from then on. The GStreamer
// backend of Qt 6.4 crashes while making a player when GStreamer's base plugins are not
// installed, which a desktop need not have; the ffmpeg one carries its own decoders.
void chooseBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
        return true;
    }();
    Q_UNUSED(chosen);
}

// A cue played by Qt Multimedia. The file is read in the background after the source is set;
// a play asked for before it is ready starts once it is. Once a cue has played out, its sound
// goes, and the output's stream with it: a stream left open is fed silence by a timer every
// 20 ms, for as long as the process runs. The next play makes it again.
class MultimediaCueSound final : public CueSound {
public:
    explicit MultimediaCueSound(const QUrl& file)
        : file_(file)
    {
        make();
    }

    void stop() override
    {
        if (effect_) effect_->stop();
    }
    void play() override
    {
        if (!effect_) make();
        effect_->play();
    }
    bool failed() const override { return effect_ && effect_->status() == QSoundEffect::Error; }

private:
    void make()
    {
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(file_);
        QSoundEffect* effect = effect_.get();
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect] {
            // From inside its own signal it goes on a later turn.
            if (!effect->isPlaying() && effect == effect_.get()) effect_.release()->deleteLater();
        });
    }

    QUrl file_;
    std::unique_ptr<QSoundEffect> effect_;
};

// A clip played into a sink, its frames handed out as pictures. No audio output is attached, so
// the clip plays without sound and opens no sound device.
class MultimediaClip final : public ClipPlayer {
public:
    MultimediaClip(const QString& file, MediaModule::Frames frames)
    {
        player_.setVideoSink(&sink_);
        player_.setLoops(QMediaPlayer::Infinite);
        // Qt 6.4's ffmpeg backend ignores the loop count and stops at the end: start it over.
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status != QMediaPlayer::EndOfMedia) return;
                             player_.setPosition(0);
                             player_.play();
                         });
        QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                         [frames = std::move(frames)](const QVideoFrame& frame) { frames(frame.toImage()); });
        player_.setSource(QUrl::fromLocalFile(file));
        player_.play();
    }

    QUrl source() const override { return player_.source(); }
    QString errorString() const override
    {
        return player_.error() == QMediaPlayer::NoError ? QString() : player_.errorString();
    }

private:
    // The sink outlives the player that draws into it.
    QVideoSink sink_;
    QMediaPlayer player_;
};

class MultimediaModule final : public MediaModule {
public:
    std::unique_ptr<CueSound> cueSound(const QUrl& file) override
    {
        chooseBackend();
        return std::make_unique<MultimediaCueSound>(file);
    }

    std::unique_ptr<ClipPlayer> playClip(const QString& file, Frames frames) override
    {
        chooseBackend();
        return std::make_unique<MultimediaClip>(file, std::move(frames));
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT MediaModule* lumevaMediaModule()
{
    static MultimediaModule module;
    return &module;
}
