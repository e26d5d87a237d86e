#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ClipPlayer;
class QSvgRenderer;

// The pictures of a connected audio device: a short looping clip of it where one ships in
// "DeviceVideos", else our own drawings of the left and right earbuds and their case.

namespace DeviceVideoArt {

// The clip's base name for a device's product identifier, or for its name.
std::optional<QString> baseName(int productID);
std::optional<QString> baseName(const QString& deviceName);
// The clip file for a device: by product identifier first, then by name; "mp4", else "mov", in
// the resource folder "DeviceVideos". None when no clip ships for it.
std::optional<QString> videoFile(std::optional<int> productID, const QString& deviceName);
// The same search in the given resource folders.
std::optional<QString> videoFile(const QStringList& folders, std::optional<int> productID, const QString& deviceName);

}  // namespace DeviceVideoArt

namespace EarbudArt {

// One of the earbud and case drawings by its catalogue name ("B788_Left", "B788_airpod_left",
// "B788_Right", "B788_airpod_right", "B788_case-closed-charged"), rendered at `size` device
// pixels wide; null when there is no such drawing. Each name is looked up once.
QImage image(const QString& name, int width);
// Whether both a left and a right earbud drawing can be had.
bool hasBudsArt();

// The drawings behind image() and hasBudsArt(): each name's drawing is looked for once and kept
// (or remembered as missing), and each rendering is kept per name and width, since the peek asks
// for the same pictures on every redraw.
class Catalog {
public:
    // The path of a drawing file (such as "bud-left.svg"); none when it is missing.
    using Locate = std::function<std::optional<QString>(const QString& fileName)>;

    explicit Catalog(Locate locate);
    ~Catalog();

    QImage image(const QString& name, int width);
    bool hasBudsArt();

    // The drawing file a catalogue name is drawn from; none for names we have no drawing for.
    static std::optional<QString> drawingFile(const QString& name);

private:
    QSvgRenderer* drawing(const QString& name);

    Locate locate_;
    QHash<QString, std::shared_ptr<QSvgRenderer>> drawings_;
    QSet<QString> missing_;
    QHash<QPair<QString, int>, QImage> images_;
};

}  // namespace EarbudArt

// Plays a clip silently in a loop, fitted into the view with its aspect kept, for as long as
// the view lives. Without the file, or without the media module to play it, it stays empty and
// plays nothing.
class BudsSpinVideo final : public QWidget {
    Q_OBJECT
public:
    explicit BudsSpinVideo(const QString& file, QWidget* parent = nullptr);
    ~BudsSpinVideo() override;

    // The player of the clip; null when the file is missing or cannot be played.
    const ClipPlayer* player() const { return player_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    // Goes first, with the frames it would still hand in.
    std::unique_ptr<ClipPlayer> player_;
};
