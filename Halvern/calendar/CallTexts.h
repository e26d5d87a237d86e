#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The reading rules for the texts a call application shows: button descriptions, window and
// tab titles, meeting codes. Pure and shared by the call controllers and the call monitor.
namespace callText {

// A bare Google Meet meeting code such as "abc-defg-hij": it holds a "-" and, without its
// dashes, is made of more than eight letters (any script's letters) and nothing else.
bool isMeetingCode(const QString& text);

// The host of Meet call links.
inline constexpr char16_t kMeetHost[] = u"meet.google.com";

// The meeting code of a Meet call link: the first path segment of an https link to exactly
// the Meet host, when it is a meeting code ("abc-defg-hij"); none for any other link.
std::optional<QString> meetCallCode(const QString& url);

// Whether the microphone is muted, read from the description of Zoom's audio button: one
// offering to unmute means muted, one offering to mute means live; other texts tell nothing.
std::optional<bool> mutedState(const std::optional<QString>& audioDescription);

// Whether the camera is on, read from the description of Zoom's video button the same way:
// "stop video" means on, "start video" means off.
std::optional<bool> cameraOn(const std::optional<QString>& videoDescription);

// The count that precedes the last "participant" of a description ("Open participants panel,
// 12 participants" gives 12); none when no number stands before it.
std::optional<std::int64_t> participantCount(const std::optional<QString>& description);

// A Meet tab's or page's title without the service's own prefix, trimmed; none when nothing is
// left or only the meeting code is, which is no name to show.
std::optional<QString> cleanMeetTitle(const std::optional<QString>& title);

}  // namespace callText
