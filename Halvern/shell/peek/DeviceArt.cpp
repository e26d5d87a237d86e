#include "shell/peek/DeviceArt.h"

#include "foundation/AppResources.h"
#include "foundation/MediaModule.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>

namespace DeviceVideoArt {

std::optional<QString> baseName(int productID)
{
    struct Clip {
        int productID;
        const char* baseName;
    };
    static constexpr std::array clips{
        Clip{0x2002, "airpods-4"},
        Clip{0x200F, "airpods-4"},
        Clip{0x2019, "airpods-4"},
        Clip{0x201B, "airpods-4"},
        Clip{0x200A, "airpods-max-midnight"},
        Clip{0x201F, "airpods-max-midnight"},
        Clip{0x200E, "airpods-pro"},
        Clip{0x2013, "airpods-3"},
        Clip{0x2014, "airpods-pro-2"},
        Clip{0x2024, "airpods-pro-2"},
        Clip{0x2026, "airpods-pro-3"},
    };
    const auto found =
        std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.productID == productID; });
    if (found == clips.end()) return std::nullopt;
    return QString::fromLatin1(found->baseName);
}

std::optional<QString> baseName(const QString& deviceName)
{
    const QString name = deviceName.toLower();
    const auto has = [&](const char* text) { return name.contains(QLatin1String(text)); };
    // The digit tests look anywhere in the name, as the device's own naming does not put the
    // generation in a fixed place.
    if (has("airpods max") || has("airpod max")) return QStringLiteral("airpods-max-midnight");
    if (has("airpods pro") || has("airpod pro")) {
        if (has("3")) return QStringLiteral("airpods-pro-3");
        if (has("2")) return QStringLiteral("airpods-pro-2");
        return QStringLiteral("airpods-pro");
    }
    if (has("airpod")) return has("3") ? QStringLiteral("airpods-3") : QStringLiteral("airpods-4");
    if (has("powerbeats pro")) return QStringLiteral("Powerbeatspro");
    if (has("solo 4")) return QStringLiteral("Beatssolo4");
    if (has("beats solo")) return QStringLiteral("Beatssolo");
    if (has("beats studio")) return QStringLiteral("Beatsstudio3");
    return std::nullopt;
}

namespace {

std::optional<QString> clipFile(const QStringList& folders, const std::optional<QString>& base)
{
    if (!base) return std::nullopt;
    for (const char* extension : {"mp4", "mov"}) {
        if (auto url = AppResources::url(folders, *base, QLatin1String(extension), QStringLiteral("DeviceVideos"))) {
            return url->toLocalFile();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> videoFile(std::optional<int> productID, const QString& deviceName)
{
    return videoFile(AppResources::candidateFolders(), productID, deviceName);
}

std::optional<QString> videoFile(const QStringList& folders, std::optional<int> productID, const QString& deviceName)
{
    if (productID) {
        if (auto file = clipFile(folders, baseName(*productID))) return file;
    }
    return clipFile(folders, baseName(deviceName));
}

}  // namespace DeviceVideoArt

namespace EarbudArt {

namespace {

// No drawing is rendered wider than this, whatever a caller asks.
constexpr int maximumWidth = 2048;

Catalog& shared()
{
    static Catalog catalog([](const QString& fileName) -> std::optional<QString> {
        const QFileInfo file(fileName);
        const auto url = AppResources::url(file.completeBaseName(), file.suffix(), QStringLiteral("DeviceArt"));
        if (!url) return std::nullopt;
        return url->toLocalFile();
    });
    return catalog;
}

}  // namespace

QImage image(const QString& name, int width) { return shared().image(name, width); }
bool hasBudsArt() { return shared().hasBudsArt(); }

Catalog::Catalog(Locate locate)
    : locate_(std::move(locate))
{
}

Catalog::~Catalog() = default;

std::optional<QString> Catalog::drawingFile(const QString& name)
{
    if (name == u"B788_Left" || name == u"B788_airpod_left") return QStringLiteral("bud-left.svg");
    if (name == u"B788_Right" || name == u"B788_airpod_right") return QStringLiteral("bud-right.svg");
    if (name == u"B788_case-closed-charged") return QStringLiteral("case-closed.svg");
    return std::nullopt;
}

QSvgRenderer* Catalog::drawing(const QString& name)
{
    if (auto found = drawings_.constFind(name); found != drawings_.constEnd()) return found->get();
    if (missing_.contains(name)) return nullptr;
    std::optional<QString> path;
    if (const auto file = drawingFile(name)) path = locate_(*file);
    auto renderer = path ? std::make_shared<QSvgRenderer>(*path) : nullptr;
    if (!renderer || !renderer->isValid() || renderer->defaultSize().isEmpty()) {
        missing_.insert(name);
        return nullptr;
    }
    return drawings_.insert(name, std::move(renderer))->get();
}

QImage Catalog::image(const QString& name, int width)
{
    if (width <= 0) return {};
    width = std::min(width, maximumWidth);
    const QPair<QString, int> key(name, width);
    if (auto found = images_.constFind(key); found != images_.constEnd()) return *found;
    QSvgRenderer* renderer = drawing(name);
    if (!renderer) return {};

    const QSizeF drawn = renderer->defaultSize();
    const int height = std::max(1, qRound(width * drawn.height() / drawn.width()));
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(0, 0, width, height));
    painter.end();
    images_.insert(key, picture);
    return picture;
}

bool Catalog::hasBudsArt()
{
    const auto either = [&](const char* first, const char* second) {
        return drawing(QLatin1String(first)) || drawing(QLatin1String(second));
    };
    return either("B788_Left", "B788_airpod_left") && either("B788_Right", "B788_airpod_right");
}

}  // namespace EarbudArt

BudsSpinVideo::BudsSpinVideo(const QString& file, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (!QFileInfo(file).isFile()) return;
    // Frames are painted here, so the clip sits in the island's translucent drawing like any
    // other picture instead of in a window of its own.
    MediaModule* module = MediaModule::loaded();
    if (!module) return;
    player_ = module->playClip(file, [this](const QImage& frame) {
        frame_ = frame;
        update();
    });
}

BudsSpinVideo::~BudsSpinVideo() = default;

void BudsSpinVideo::paintEvent(QPaintEvent*)
{
    if (frame_.isNull() || width() <= 0 || height() <= 0) return;
    const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}
