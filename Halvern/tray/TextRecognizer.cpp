#include "tray/TextRecognizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLibrary>
#include <QLoggingCategory>

#include <tesseract/capi.h>

#include <memory>

Q_LOGGING_CATEGORY(lcTextRecognizer, "com.ardwent.halvern.ocr")

namespace {

// Tesseract's C interface, loaded with the first job rather than with the app: the engine and
// what it brings (Leptonica and its image codecs, OpenMP, LAPACK, curl) take several megabytes
// that an app which never reads an image's words should not hold. It stays loaded once it was.
class TesseractLibrary {
public:
    static const TesseractLibrary& instance()
    {
        static const TesseractLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit2) init = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPIGetUTF8Text) utf8Text = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPIClearPersistentCache) clearPersistentCache = nullptr;
    // From the engine's OpenMP runtime, when it has one.
    void (*ompSetDynamic)(int) = nullptr;
    void (*ompSetNumThreads)(int) = nullptr;

private:
    TesseractLibrary()
    {
        QLibrary engine(QStringLiteral("tesseract"), 5);
        if (!engine.load()) {
            qCWarning(lcTextRecognizer) << "Tesseract cannot be loaded:" << engine.errorString();
            return;
        }
        const auto take = [&engine](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(engine.resolve(name));
            return function != nullptr;
        };
        loaded_ = take(create, "TessBaseAPICreate") && take(destroy, "TessBaseAPIDelete") &&
                  take(init, "TessBaseAPIInit2") && take(setPageSegMode, "TessBaseAPISetPageSegMode") &&
                  take(setImage, "TessBaseAPISetImage") && take(utf8Text, "TessBaseAPIGetUTF8Text") &&
                  take(deleteText, "TessDeleteText") && take(end, "TessBaseAPIEnd") &&
                  take(clearPersistentCache, "TessBaseAPIClearPersistentCache");
        if (!loaded_) {
            qCWarning(lcTextRecognizer) << "Tesseract's library lacks its C interface";
            return;
        }
        QLibrary openMP(QStringLiteral("gomp"), 1);
        if (openMP.load()) {
            ompSetDynamic = reinterpret_cast<void (*)(int)>(openMP.resolve("omp_set_dynamic"));
            ompSetNumThreads = reinterpret_cast<void (*)(int)>(openMP.resolve("omp_set_num_threads"));
        }
    }

    bool loaded_ = false;
};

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
        const TesseractLibrary& tesseract = TesseractLibrary::instance();
        if (tesseract.isLoaded()) tesseract.clearPersistentCache(nullptr);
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
    const TesseractLibrary& tesseract = TesseractLibrary::instance();
    if (!tesseract.isLoaded()) {
        if (unavailable) *unavailable = true;
        return {};
    }
    if (tesseract.ompSetDynamic) tesseract.ompSetDynamic(1);
    if (tesseract.ompSetNumThreads) tesseract.ompSetNumThreads(1);
    const std::unique_ptr<TessBaseAPI, decltype(tesseract.destroy)> engine(tesseract.create(), tesseract.destroy);
    if (!engine) return {};
    const QByteArray path = dataPath.toLocal8Bit();
    if (tesseract.init(engine.get(), dataPath.isEmpty() ? nullptr : path.constData(), "eng",
                       tesseract::OEM_LSTM_ONLY) != 0) {
        if (unavailable) *unavailable = true;
        return {};
    }
    tesseract.setPageSegMode(engine.get(), tesseract::PSM_AUTO);
    tesseract.setImage(engine.get(), image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    const std::unique_ptr<char, decltype(tesseract.deleteText)> utf8(tesseract.utf8Text(engine.get()),
                                                                     tesseract.deleteText);
    tesseract.end(engine.get());
    if (!utf8) return {};

    QStringList lines = QString::fromUtf8(utf8.get()).split(u'\n');
    for (QString& line : lines) line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(u'\n').left(kMaxLength);
}
