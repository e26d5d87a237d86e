#include "textreader/TesseractReader.h"

#include "platform/LoadedLibrary.h"

#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStringList>

#include <tesseract/capi.h>

#include <memory>

Q_LOGGING_CATEGORY(lcTextReader, "com.ardwent.halvern.textreader")

namespace {

// Tesseract's C interface, loaded with the first image: without the library the reader answers
// that recognition is unavailable instead of failing to start. It stays loaded once it was.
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
    // From the engine's OpenMP runtime, when it has one.
    void (*ompSetDynamic)(int) = nullptr;
    void (*ompSetNumThreads)(int) = nullptr;

private:
    TesseractLibrary()
    {
        LoadedLibrary engine(QStringLiteral("tesseract"), 5, lcTextReader(), "Tesseract");
        const auto take = [&engine](auto& function, const char* name) { return engine.take(function, name); };
        loaded_ = take(create, "TessBaseAPICreate") && take(destroy, "TessBaseAPIDelete") &&
                  take(init, "TessBaseAPIInit2") && take(setPageSegMode, "TessBaseAPISetPageSegMode") &&
                  take(setImage, "TessBaseAPISetImage") && take(utf8Text, "TessBaseAPIGetUTF8Text") &&
                  take(deleteText, "TessDeleteText") && take(end, "TessBaseAPIEnd");
        if (!loaded_) return;
        LoadedLibrary openMP(QStringLiteral("gomp"), 1, lcTextReader(), "OpenMP", LoadedLibrary::Missing::inform);
        openMP.take(ompSetDynamic, "omp_set_dynamic");
        openMP.take(ompSetNumThreads, "omp_set_num_threads");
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

namespace TesseractReader {

QString read(QIODevice& device, const QString& dataPath, bool* unavailable)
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

}  // namespace TesseractReader
