#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// The pictures of a connected audio device: a short looping clip of it where one ships in
// "DeviceVideos", else our own drawings of the left and right earbuds and their case.

namespace DeviceVideoArt {

// The clip's base name for a device's product identifier, or for its name.
std::optional<QString> baseName(int productID);
std::optional<QString> baseName(const QString& deviceName);
// The clip file for a device: by product identifier first, then by name; "mp4", else "mov", in
// the resource folder "DeviceVideos". None when no clip ships for it.
std::optional<QString> videoFile(std::optional<int> productID, const QString& deviceName);

}  // namespace DeviceVideoArt

namespace AppleDeviceArt {

// One of the earbud and case drawings by its catalogue name ("B788_Left", "B788_airpod_left",
// "B788_Right", "B788_airpod_right", "B788_case-closed-charged"), rendered at `size` device
// pixels wide; null when there is no such drawing. Each name is looked up once.
QImage image(const QString& name, int width);
// Whether both a left and a right earbud drawing can be had.
bool hasBudsArt();

}  // namespace AppleDeviceArt

// Plays a clip silently in a loop, fitted into the view with its aspect kept, for as long as
// the view lives.
class BudsSpinVideo final : public QWidget {
    Q_OBJECT
public:
    explicit BudsSpinVideo(const QString& file, QWidget* parent = nullptr);
};
