#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The update artefact: a gzip-compressed tarball with one top folder holding `VERSION`,
// `bin/lumeva` and `share/lumeva/`, and its detached Ed25519 signature (64 bytes). Nothing in it
// is unpacked before the signature holds, and nothing unpacked is trusted before the checks
// here have passed. Every function is safe to call on a worker thread.
namespace UpdateArtefact {

// The sentences a refused artefact ends with.
QString downloadFailedMessage();  // the server did not hand it over
QString unreadableMessage();      // malformed signature or archive, or an unsafe entry
QString badSignatureMessage();    // the signature does not hold for the key
QString noKeyMessage();           // the build has no usable public key
QString wrongVersionMessage();    // the folder is not the version that was offered
QString notNewerMessage();        // the folder is not newer than the running version

inline constexpr int signatureSize = 64;

// A raw Ed25519 public key (32 bytes) from its 64 hexadecimal digits; none for anything else.
std::optional<QByteArray> publicKeyFromHex(const QString& hex);

enum class SignatureCheck { holds, fails, unreadable, noKey };
// Whether `signature` is `publicKey`'s Ed25519 signature of `message`. A signature that is not
// 64 bytes is unreadable; a key that is not 32 bytes is no key.
SignatureCheck verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// One entry of the archive as its header describes it.
struct Entry {
    enum class Kind { file, directory, symlink, other };
    QString path;  // as stored, before any cleaning
    Kind kind = Kind::file;
    QString linkTarget;  // for a symlink
    bool isHardLink = false;
    std::uint32_t mode = 0644;  // permission bits, set-uid and set-gid included
    std::int64_t size = 0;
};

// The entry's path with a leading "./" and repeated slashes dropped, or none when the entry may
// not be unpacked: an empty or absolute name, a ".." piece, a hard link, anything but a file, a
// folder or a symlink, a set-uid or set-gid bit, or a symlink whose target is absolute or leads
// out of the archive's top folder. `topFolder` is the first entry's top folder; every entry
// must sit in it (an empty one is taken from this entry).
std::optional<QString> checkedEntryPath(const Entry& entry, QString& topFolder);

// How much an archive may hold once unpacked.
struct UnpackLimits {
    std::int64_t totalBytes = 1024LL * 1024 * 1024;
    int entries = 100'000;
};

// Unpacks the archive at `archivePath` into the existing folder `into`, entry by entry through
// `checkedEntryPath`, counting the bytes actually written against the limits. Returns the top
// folder's name, or none (with `into` left partly filled) at the first refused entry or
// read error.
std::optional<QString> unpack(const QString& archivePath, const QString& into, const UnpackLimits& limits = {});

// What is asked of an unpacked release folder.
struct Expectation {
    QString offeredVersion;
    QString runningVersion;
};
// Nothing when `folder` is the release offered: its `VERSION` (trimmed) equals the offered
// version and is newer than the running one, `bin/lumeva` is an executable regular file and
// `share/lumeva` a folder; otherwise the sentence that refuses it.
std::optional<QString> checkReleaseFolder(const QString& folder, const Expectation& expected);

// The whole check of a downloaded artefact: reads it (mapped), verifies the signature against
// `publicKeyHex`, unpacks it into `into` and checks the release folder. Returns the unpacked
// release folder's path, or the sentence that refuses it.
struct Verified {
    QString releaseFolder;
    QString error;  // empty when it passed

    bool ok() const { return error.isEmpty(); }
};
Verified verifyAndUnpack(const QString& artefactPath, const QByteArray& signature, const QString& publicKeyHex,
                         const QString& into, const Expectation& expected, const UnpackLimits& limits = {});

}  // namespace UpdateArtefact
