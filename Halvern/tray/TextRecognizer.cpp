#include "tray/TextRecognizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include <omp.h>
#include <tesseract/baseapi.h>

#include <memory>

Q_LOGGING_CATEGORY(lcTextRecognizer, "com.ardwent.halvern.ocr")

namespace {

// The image upright (by its orientation tag), decoded under the reader's allocation limit,
// scaled down to fit `maxSide`, in 8-bit grey as the engine reads it; null when it does not decode.
QImage recognitionImage(QIODevice& device, int maxSide)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace

TextRecognizer::TextRecognizer(QString dataPath, Scheduler* scheduler)
    : dataPath_(std::move(dataPath))
    , idle_(scheduler ? std::make_unique<IdleRelease>(*scheduler, [this] { release(); }) : nullptr)
{
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(0);  // the worker thread ends with its last job
}

// After the jobs before it, on the worker: the dictionaries Tesseract keeps from one engine to
// the next, and the memory they held.
void TextRecognizer::release()
{
    pool_.start([this] {
        tesseract::TessBaseAPI::ClearPersistentCache();
        IdleRelease::returnFreeMemory();
        ++releases_;
    });
}

TextRecognizer::~TextRecognizer() { pool_.waitForDone(); }

void TextRecognizer::recognize(QByteArray bytes, QObject* context, Done done)
{
    start(
        [bytes = std::move(bytes)]() -> std::unique_ptr<QIODevice> {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            return buffer;
        },
        context, std::move(done));
}

void TextRecognizer::recognizeFile(QString path, QObject* context, Done done)
{
    start([path = std::move(path)]() -> std::unique_ptr<QIODevice> { return std::make_unique<QFile>(path); }, context,
          std::move(done));
}

void TextRecognizer::start(std::function<std::unique_ptr<QIODevice>()> open, QObject* context, Done done)
{
    if (unavailable_) return;
    if (idle_) idle_->use();
    // The guard is made and read on the context's thread only; the worker merely carries it.
    QPointer<QObject> guard(context);
    pool_.start([this, open = std::move(open), guard, done = std::move(done)] {
        const std::unique_ptr<QIODevice> device = open();
        if (!device->open(QIODevice::ReadOnly)) return;
        bool unavailable = false;
        const QString text = recognizeNow(*device, dataPath_, &unavailable);
        if (unavailable && !unavailable_.exchange(true))
            qCWarning(lcTextRecognizer) << "text recognition is unavailable: no English language data for Tesseract";
        if (text.isEmpty()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, text] {
                if (guard) done(text);
            },
            Qt::QueuedConnection);
    });
    if (!idle_) release();
}

QString TextRecognizer::recognizeNow(QIODevice& device, const QString& dataPath, bool* unavailable)
{
    const QImage image = recognitionImage(device, kMaxSide);
    if (image.isNull()) return {};

    // The engine asks its OpenMP runtime for ten threads in places, whose waiting threads spin;
    // letting the runtime size each team by the machine's load keeps a background job from
    // starving a busy machine.
    omp_set_dynamic(1);
    omp_set_num_threads(1);
    tesseract::TessBaseAPI engine;
    const QByteArray path = dataPath.toLocal8Bit();
    if (engine.Init(dataPath.isEmpty() ? nullptr : path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        if (unavailable) *unavailable = true;
        return {};
    }
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    engine.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    const std::unique_ptr<char[]> utf8(engine.GetUTF8Text());
    engine.End();
    if (!utf8) return {};

    QStringList lines = QString::fromUtf8(utf8.get()).split(u'\n');
    for (QString& line : lines) line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(u'\n').left(kMaxLength);
}
