#include "textreader/TesseractReader.h"
#include "textreader/TextReaderWire.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// lumeva-text-reader [--data FOLDER]: the app's text reader. Reads requests on its standard
// input ("image" with an image's bytes, or "file" with a file's path), answers each on its
// standard output with the image's words, and ends when its input does. The app starts it with
// the first image whose words it wants and ends it once it has been idle for a while; whatever
// the recogniser holds then goes back to the system with the process.
namespace {

// The largest image the app hands over.
constexpr qint64 kMaxRequestBytes = 128LL * 1024 * 1024;

bool writeAll(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

QByteArray answer(const TextReaderWire::Message& request, const QString& dataPath)
{
    bool unavailable = false;
    QString text;
    if (request.kind == "image") {
        QBuffer image;
        image.setData(request.body);
        if (image.open(QIODevice::ReadOnly)) text = TesseractReader::read(image, dataPath, &unavailable);
    } else if (request.kind == "file") {
        QFile image(QFile::decodeName(request.body));
        if (image.open(QIODevice::ReadOnly)) text = TesseractReader::read(image, dataPath, &unavailable);
    }
    if (unavailable) return TextReaderWire::encode("unavailable");
    return TextReaderWire::encode("text", text.toUtf8());
}

}  // namespace

int main(int argc, char* argv[])
{
    // Image formats beyond the built-in ones are plugins, which need an application object.
    QCoreApplication app(argc, argv);
    QString dataPath;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--data") && i + 1 < arguments.size()) {
            dataPath = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: lumeva-text-reader [--data FOLDER]\n");
            return 2;
        }
    }

    TextReaderWire::Reader requests(kMaxRequestBytes);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::fprintf(stderr, "lumeva-text-reader: cannot read its requests: %s\n", std::strerror(errno));
            return 1;
        }
        if (got == 0) return requests.isPartial() ? 1 : 0;
        requests.append(QByteArray::fromRawData(chunk.constData(), got));
        while (const auto request = requests.next()) {
            if (!writeAll(answer(*request, dataPath))) return 1;
        }
        if (requests.isMalformed()) {
            std::fprintf(stderr, "lumeva-text-reader: a request it cannot read\n");
            return 1;
        }
    }
}
