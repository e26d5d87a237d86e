#include "dictation/WavAudio.h"

#include <QFile>
#include <QPointer>
#include <QtEndian>

namespace {

quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }

WavAudio failure(const QString& error) { return WavAudio{{}, error}; }

}  // namespace

WavAudio WavAudio::read(const QByteArray& file, int expectedSampleRate, qsizetype maxSampleBytes)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return failure(QStringLiteral("not a WAVE file"));
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint64 size = u32(file.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = file.size() - body;
        if (id == "fmt ") {
            if (size < 16 || qsizetype(size) > available) return failure(QStringLiteral("broken format chunk"));
            const char* f = file.constData() + body;
            const quint16 encoding = u16(f);
            const quint16 channels = u16(f + 2);
            const quint32 rate = u32(f + 4);
            const quint16 bits = u16(f + 14);
            if (encoding != 1) return failure(QStringLiteral("not PCM"));
            if (bits != 16) return failure(QStringLiteral("not 16-bit"));
            if (channels != 1) return failure(QStringLiteral("not mono"));
            if (rate != quint32(expectedSampleRate))
                return failure(QStringLiteral("sample rate %1 Hz, not %2 Hz").arg(rate).arg(expectedSampleRate));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return failure(QStringLiteral("samples before the format"));
            // A stream written without knowing its length says more than it holds: take what is there.
            qsizetype length = qsizetype(std::min<quint64>(size, quint64(available)));
            length -= length % 2;
            if (length > maxSampleBytes) return failure(QStringLiteral("too long"));
            return WavAudio{file.mid(body, length), {}};
        }
        // Chunks are padded to an even length.
        const quint64 next = quint64(body) + size + (size & 1);
        if (next > quint64(file.size())) break;
        at = qsizetype(next);
    }
    return failure(haveFormat ? QStringLiteral("no samples") : QStringLiteral("no format chunk"));
}

WavFileCapture::WavFileCapture(QString path, QObject* parent)
    : AudioCapture(parent)
    , path_(std::move(path))
{
}

void WavFileCapture::start(int sampleRate, int framesPerBuffer)
{
    running_ = true;
    const quint64 generation = ++generation_;
    const QPointer<WavFileCapture> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self, generation, sampleRate, framesPerBuffer] {
            if (!self || generation != generation_) return;
            QFile file(path_);
            if (!file.open(QIODevice::ReadOnly)) {
                running_ = false;
                emit failed(file.errorString());
                return;
            }
            WavAudio audio = WavAudio::read(file.read(WavAudio::kMaxSampleBytes + 4096), sampleRate);
            if (!audio.error.isEmpty()) {
                running_ = false;
                emit failed(audio.error);
                return;
            }
            emit opened();
            audio.samples.append(QByteArray(qsizetype(sampleRate) * 2, '\0'));
            const qsizetype bytes = qsizetype(framesPerBuffer) * 2;
            for (qsizetype at = 0; at < audio.samples.size(); at += bytes) {
                QMetaObject::invokeMethod(
                    this,
                    [this, self, generation, chunk = audio.samples.mid(at, bytes)] {
                        if (!self || generation != generation_) return;
                        emit buffer(chunk, normalizedLevel(reinterpret_cast<const std::int16_t*>(chunk.constData()),
                                                           chunk.size() / 2));
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}
