#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The folder a release runs from, and the file-system steps that replace it with a new one:
// a private staging folder beside it, and a swap of the two in one step.
namespace UpdateInstallation {

// A release folder as it runs: `<folder>/bin/lumeva` with `<folder>/VERSION`.
struct Installation {
    QString folder;
    QString program;  // the running executable
    QString version;  // the running version

    // The installation of this process.
    static Installation running();
    QString parentFolder() const;
    // `<folder>/bin/lumeva`, the program the new release is started as.
    QString programInFolder() const;
};

QString notAReleaseMessage();  // a build tree, or an install into a shared prefix
QString notWritableMessage();
QString relaunchFailedMessage();

// Nothing when `installation` can replace itself: its program is `<folder>/bin/lumeva`, the
// folder holds a `VERSION` equal to the running version, and the folder and its parent can be
// written. Otherwise the sentence that says why not.
std::optional<QString> checkInstallation(const Installation& installation);

// The name every staging folder starts with, so the next start can find leftovers.
inline constexpr char stagingPrefix[] = ".lumeva-update-";

// A folder of this process's own (0700, unique name) beside the installation, removed with
// everything in it when the object goes, unless kept.
class StagingFolder final {
public:
    // Creates one in `parent`; none, with the system's reason in `error`, when that fails.
    static std::unique_ptr<StagingFolder> create(const QString& parent, QString* error);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + u'/' + name; }
    // Leaves the folder on disk (it holds the previous release after a swap).
    void keep() { kept_ = true; }

private:
    explicit StagingFolder(QString path)
        : path_(std::move(path))
    {
    }
    QString path_;
    bool kept_ = false;
};

// Removes every staging folder left in `parent` by earlier runs, except one holding `program`.
void removeLeftovers(const QString& parent, const QString& program);

// The two renames a swap is made of; each answers 0 or an errno. Tests replace them.
struct Renames {
    std::function<int(const QByteArray& from, const QByteArray& to)> exchange;  // both exist
    std::function<int(const QByteArray& from, const QByteArray& to)> move;      // `to` is free
    static Renames system();
};

// Puts `staged` in place of `installed`: exchanged in one step when the file system can,
// otherwise `installed` moves to `previous` and `staged` into its place, and the first move is
// undone when the second fails. Afterwards the old release is at `staged` (exchange) or
// `previous`. Nothing, or the system's sentence for the failure with `installed` as it was.
std::optional<QString> swap(const QString& staged, const QString& installed, const QString& previous,
                            const Renames& renames = Renames::system());

}  // namespace UpdateInstallation
