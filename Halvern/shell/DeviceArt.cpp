#include "shell/DeviceArt.h"

// Stand-ins until the clips and drawings are built: no clip, no drawing.

std::optional<QString> DeviceVideoArt::baseName(int) { return std::nullopt; }
std::optional<QString> DeviceVideoArt::baseName(const QString&) { return std::nullopt; }
std::optional<QString> DeviceVideoArt::videoFile(std::optional<int>, const QString&) { return std::nullopt; }

QImage AppleDeviceArt::image(const QString&, int) { return {}; }
bool AppleDeviceArt::hasBudsArt() { return false; }

BudsSpinVideo::BudsSpinVideo(const QString&, QWidget* parent)
    : QWidget(parent)
{
}
