#pragma once

// Which Qt Multimedia backend plays the cues and the device clips.
namespace MediaBackend {

// Chooses the ffmpeg backend, unless QT_MEDIA_BACKEND already names one. Call it before the
// first Qt Multimedia object is made; the backend is fixed for the process from then on. The
// GStreamer backend of Qt 6.4 crashes while making a player when GStreamer's base plugins are
// not installed, which a desktop need not have; the ffmpeg one carries its own decoders.
void choose();

}  // namespace MediaBackend
