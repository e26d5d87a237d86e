#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Finds the app's resource files (sound cues, device clips, artwork, the city list), which
// ship in a folder beside the program.
namespace AppResources {

// The folders searched, in order: "resources" beside the program (the build tree's link to
// the sources' resources), "../share/lumeva" from the program's folder (an installation),
// then "lumeva" in each XDG data folder.
const QStringList& candidateFolders();

// The file `name`, plus "." and `extension` when one is given, inside `subdirectory` when one
// is given, in the first candidate folder that has it. None when no folder has it, and for a
// name or subdirectory that would leave the folder.
std::optional<QUrl> url(const QString& name, const QString& extension = {}, const QString& subdirectory = {});
// The same search in the given folders.
std::optional<QUrl> url(const QStringList& folders, const QString& name, const QString& extension,
                        const QString& subdirectory);

// The app's helper program `name` beside its own program, or the one the environment variable
// `override` names.
QString helperProgram(const QString& name, const char* override);

}  // namespace AppResources
