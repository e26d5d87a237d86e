#include "updates/UpdateArtefact.h"

#include "updates/UpdateService.h"

#include "platform/LoadedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <memory>

Q_LOGGING_CATEGORY(lcUpdateArtefact, "com.ardwent.halvern.updates")

namespace {

// OpenSSL's signature functions, loaded for a check rather than with the app: the library is
// large, and linking it would cost every launch its loading and memory for what runs once per
// update.
class SignatureLibrary {
public:
    SignatureLibrary()
        : crypto_(QStringLiteral("crypto"), 3, lcUpdateArtefact(), "OpenSSL")
    {
        const auto take = [this](auto& function, const char* name) { return crypto_.take(function, name); };
        loaded_ = take(newRawPublicKey, "EVP_PKEY_new_raw_public_key") && take(freeKey, "EVP_PKEY_free") &&
                  take(newContext, "EVP_MD_CTX_new") && take(freeContext, "EVP_MD_CTX_free") &&
                  take(verifyInit, "EVP_DigestVerifyInit") && take(verify, "EVP_DigestVerify");
    }
    ~SignatureLibrary() { crypto_.unload(); }
    SignatureLibrary(const SignatureLibrary&) = delete;
    SignatureLibrary& operator=(const SignatureLibrary&) = delete;

    bool isLoaded() const { return loaded_; }

    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

private:
    LoadedLibrary crypto_;
    bool loaded_ = false;
};

// libarchive's reading and disk-writing functions, loaded with the first update unpacked rather
// than with the app: it and the compression, XML and crypto libraries it brings would cost every
// launch their loading and memory for what runs once per update. Loaded once, by whichever
// thread unpacks first, and kept.
class ArchiveLibrary {
public:
    static const ArchiveLibrary& instance()
    {
        static const ArchiveLibrary library;
        return library;
    }

    bool isLoaded() const { return loaded_; }

    decltype(&archive_read_new) readNew = nullptr;
    decltype(&archive_read_free) readFree = nullptr;
    decltype(&archive_read_support_filter_gzip) readSupportGzip = nullptr;
    decltype(&archive_read_support_format_tar) readSupportTar = nullptr;
    decltype(&archive_read_open_filename) readOpenFilename = nullptr;
    decltype(&archive_read_next_header) readNextHeader = nullptr;
    decltype(&archive_read_data_block) readDataBlock = nullptr;
    decltype(&archive_write_disk_new) writeDiskNew = nullptr;
    decltype(&archive_write_disk_set_options) writeDiskSetOptions = nullptr;
    decltype(&archive_write_header) writeHeader = nullptr;
    decltype(&archive_write_data_block) writeDataBlock = nullptr;
    decltype(&archive_write_finish_entry) writeFinishEntry = nullptr;
    decltype(&archive_write_close) writeClose = nullptr;
    decltype(&archive_write_free) writeFree = nullptr;
    decltype(&archive_entry_pathname) entryPathname = nullptr;
    decltype(&archive_entry_filetype) entryFiletype = nullptr;
    decltype(&archive_entry_symlink) entrySymlink = nullptr;
    decltype(&archive_entry_hardlink) entryHardlink = nullptr;
    decltype(&archive_entry_perm) entryPerm = nullptr;
    decltype(&archive_entry_mode) entryMode = nullptr;
    decltype(&archive_entry_size_is_set) entrySizeIsSet = nullptr;
    decltype(&archive_entry_size) entrySize = nullptr;
    decltype(&archive_entry_set_pathname) entrySetPathname = nullptr;
    decltype(&archive_entry_set_perm) entrySetPerm = nullptr;

private:
    ArchiveLibrary()
    {
        LoadedLibrary archive(QStringLiteral("archive"), 13, lcUpdateArtefact(), "libarchive");
        const auto take = [&archive](auto& function, const char* name) { return archive.take(function, name); };
        loaded_ =
            take(readNew, "archive_read_new") && take(readFree, "archive_read_free") &&
            take(readSupportGzip, "archive_read_support_filter_gzip") &&
            take(readSupportTar, "archive_read_support_format_tar") &&
            take(readOpenFilename, "archive_read_open_filename") && take(readNextHeader, "archive_read_next_header") &&
            take(readDataBlock, "archive_read_data_block") && take(writeDiskNew, "archive_write_disk_new") &&
            take(writeDiskSetOptions, "archive_write_disk_set_options") && take(writeHeader, "archive_write_header") &&
            take(writeDataBlock, "archive_write_data_block") && take(writeFinishEntry, "archive_write_finish_entry") &&
            take(writeClose, "archive_write_close") && take(writeFree, "archive_write_free") &&
            take(entryPathname, "archive_entry_pathname") && take(entryFiletype, "archive_entry_filetype") &&
            take(entrySymlink, "archive_entry_symlink") && take(entryHardlink, "archive_entry_hardlink") &&
            take(entryPerm, "archive_entry_perm") && take(entryMode, "archive_entry_mode") &&
            take(entrySizeIsSet, "archive_entry_size_is_set") && take(entrySize, "archive_entry_size") &&
            take(entrySetPathname, "archive_entry_set_pathname") && take(entrySetPerm, "archive_entry_set_perm");
    }

    bool loaded_ = false;
};

}  // namespace

namespace UpdateArtefact {

QString downloadFailedMessage() { return QStringLiteral("The update could not be downloaded. Try again later."); }
QString unreadableMessage() { return QStringLiteral("The downloaded update could not be read."); }
QString badSignatureMessage()
{
    return QStringLiteral("The downloaded update failed its signature check and was not installed.");
}
QString noKeyMessage() { return QStringLiteral("The update check could not run."); }
QString wrongVersionMessage()
{
    return QStringLiteral("The downloaded update is not the version that was offered and was not installed.");
}
QString notNewerMessage()
{
    return QStringLiteral("The downloaded update is not newer than this version and was not installed.");
}

std::optional<QByteArray> publicKeyFromHex(const QString& hex)
{
    const QString trimmed = hex.trimmed();
    if (trimmed.size() != 64) return std::nullopt;
    for (const QChar c : trimmed) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return std::nullopt;
    }
    return QByteArray::fromHex(trimmed.toLatin1());
}

SignatureCheck verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32) return SignatureCheck::noKey;
    if (signature.size() != signatureSize) return SignatureCheck::unreadable;
    const SignatureLibrary openssl;
    if (!openssl.isLoaded()) return SignatureCheck::noKey;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        openssl.newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                static_cast<size_t>(publicKey.size())),
        openssl.freeKey);
    if (!key) return SignatureCheck::noKey;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(openssl.newContext(), openssl.freeContext);
    if (!context || openssl.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::noKey;
    const int verdict = openssl.verify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), static_cast<size_t>(signature.size()),
        reinterpret_cast<const unsigned char*>(message.data()), static_cast<size_t>(message.size()));
    return verdict == 1 ? SignatureCheck::holds : SignatureCheck::fails;
}

namespace {

// The pieces of a relative path, with "." pieces and empty ones dropped.
QStringList pathPieces(const QString& path)
{
    QStringList pieces;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece != QLatin1String(".")) pieces.append(piece);
    }
    return pieces;
}

// Whether a symlink at `linkPieces` pointing at `target` stays inside the top folder
// (linkPieces[0]) when its target is followed lexically.
bool symlinkStaysInside(const QStringList& linkPieces, const QString& target)
{
    if (target.isEmpty() || target.startsWith(u'/')) return false;
    QStringList resolved = linkPieces.mid(0, linkPieces.size() - 1);  // the link's folder
    for (const QString& piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".")) continue;
        if (piece == QLatin1String("..")) {
            resolved.removeLast();
            if (resolved.isEmpty()) return false;  // left the top folder
            continue;
        }
        resolved.append(piece);
    }
    return !resolved.isEmpty();
}

}  // namespace

std::optional<QString> checkedEntryPath(const Entry& entry, QString& topFolder)
{
    if (entry.path.isEmpty() || entry.path.startsWith(u'/') || entry.path.contains(QChar(0))) return std::nullopt;
    if (entry.isHardLink || entry.kind == Entry::Kind::other) return std::nullopt;
    if (entry.mode & (S_ISUID | S_ISGID)) return std::nullopt;
    const QStringList pieces = pathPieces(entry.path);
    if (pieces.isEmpty() || pieces.contains(QLatin1String(".."))) return std::nullopt;
    if (topFolder.isEmpty()) topFolder = pieces.first();
    if (pieces.first() != topFolder) return std::nullopt;
    if (entry.kind == Entry::Kind::symlink && !symlinkStaysInside(pieces, entry.linkTarget)) return std::nullopt;
    if (entry.kind != Entry::Kind::directory && pieces.size() < 2) return std::nullopt;  // the top is a folder
    if (entry.size < 0) return std::nullopt;
    return pieces.join(u'/');
}

namespace {

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

Entry entryOf(const ArchiveLibrary& libarchive, struct archive_entry* header)
{
    Entry entry;
    const char* path = libarchive.entryPathname(header);
    entry.path = path ? QString::fromUtf8(path) : QString();
    switch (libarchive.entryFiletype(header)) {
    case AE_IFREG: entry.kind = Entry::Kind::file; break;
    case AE_IFDIR: entry.kind = Entry::Kind::directory; break;
    case AE_IFLNK: entry.kind = Entry::Kind::symlink; break;
    default: entry.kind = Entry::Kind::other; break;
    }
    const char* target = libarchive.entrySymlink(header);
    entry.linkTarget = target ? QString::fromUtf8(target) : QString();
    entry.isHardLink = libarchive.entryHardlink(header) != nullptr;
    entry.mode = static_cast<std::uint32_t>(libarchive.entryPerm(header)) |
                 static_cast<std::uint32_t>(libarchive.entryMode(header) & (S_ISUID | S_ISGID));
    entry.size = libarchive.entrySizeIsSet(header) ? libarchive.entrySize(header) : 0;
    return entry;
}

}  // namespace

std::optional<QString> unpack(const QString& archivePath, const QString& into, const UnpackLimits& limits)
{
    const ArchiveLibrary& libarchive = ArchiveLibrary::instance();
    if (!libarchive.isLoaded()) return std::nullopt;
    ArchivePtr reader(libarchive.readNew(), libarchive.readFree);
    ArchivePtr writer(libarchive.writeDiskNew(), libarchive.writeFree);
    if (!reader || !writer) return std::nullopt;
    libarchive.readSupportGzip(reader.get());
    libarchive.readSupportTar(reader.get());
    // The checks below come first; the writer's own guards stand behind them. No owners, no
    // set-uid bits, nothing written through a symlink or over something already unpacked. Each
    // checked path is made absolute under `into` here, so the writer never uses the working
    // folder (which is the whole process's).
    libarchive.writeDiskSetOptions(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_NO_OVERWRITE | ARCHIVE_EXTRACT_TIME);
    if (libarchive.readOpenFilename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return std::nullopt;

    const QString canonicalInto = QFileInfo(into).canonicalFilePath();
    if (canonicalInto.isEmpty()) return std::nullopt;
    const QByteArray base = QFile::encodeName(canonicalInto) + '/';
    QString topFolder;
    std::int64_t written = 0;
    int count = 0;
    struct archive_entry* header = nullptr;
    while (true) {
        const int status = libarchive.readNextHeader(reader.get(), &header);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK) return std::nullopt;
        if (++count > limits.entries) return std::nullopt;
        const Entry entry = entryOf(libarchive, header);
        const auto path = checkedEntryPath(entry, topFolder);
        if (!path) return std::nullopt;
        if (entry.size > limits.totalBytes - written) return std::nullopt;
        const QByteArray target = base + path->toUtf8();
        libarchive.entrySetPathname(header, target.constData());
        libarchive.entrySetPerm(header, entry.mode & 0777);
        if (libarchive.writeHeader(writer.get(), header) != ARCHIVE_OK) return std::nullopt;
        if (entry.kind == Entry::Kind::file) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = libarchive.readDataBlock(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
                written += static_cast<std::int64_t>(size);
                if (written > limits.totalBytes) return std::nullopt;
                if (libarchive.writeDataBlock(writer.get(), block, size, offset) != ARCHIVE_OK) return std::nullopt;
            }
            if (read != ARCHIVE_EOF) return std::nullopt;
        }
        if (libarchive.writeFinishEntry(writer.get()) != ARCHIVE_OK) return std::nullopt;
    }
    if (libarchive.writeClose(writer.get()) != ARCHIVE_OK) return std::nullopt;
    if (topFolder.isEmpty()) return std::nullopt;
    return topFolder;
}

std::optional<QString> checkReleaseFolder(const QString& folder, const Expectation& expected)
{
    QFile versionFile(folder + QLatin1String("/VERSION"));
    const QFileInfo versionInfo(versionFile.fileName());
    if (versionInfo.isSymLink() || !versionInfo.isFile() || versionInfo.size() > 256 ||
        !versionFile.open(QIODevice::ReadOnly)) {
        return unreadableMessage();
    }
    const QString version = QString::fromUtf8(versionFile.readAll()).trimmed();
    if (version != expected.offeredVersion) return wrongVersionMessage();
    if (!UpdateService::isVersionNewer(version, expected.runningVersion)) return notNewerMessage();

    struct stat program {};
    const QByteArray programPath = QFile::encodeName(folder + QLatin1String("/bin/lumeva"));
    if (lstat(programPath.constData(), &program) != 0 || !S_ISREG(program.st_mode) || !(program.st_mode & S_IXUSR))
        return unreadableMessage();
    const QFileInfo share(folder + QLatin1String("/share/lumeva"));
    if (share.isSymLink() || !share.isDir()) return unreadableMessage();
    return std::nullopt;
}

Verified verifyAndUnpack(const QString& artefactPath, const QByteArray& signature, const QString& publicKeyHex,
                         const QString& into, const Expectation& expected, const UnpackLimits& limits)
{
    const auto key = publicKeyFromHex(publicKeyHex);
    if (!key) return {{}, noKeyMessage()};
    QFile artefact(artefactPath);
    if (!artefact.open(QIODevice::ReadOnly)) return {{}, unreadableMessage()};
    // Ed25519 signs the message whole; a mapping keeps a large artefact out of the heap.
    const qint64 size = artefact.size();
    uchar* mapped = size > 0 ? artefact.map(0, size) : nullptr;
    if (!mapped) return {{}, unreadableMessage()};
    const QByteArray message = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    const SignatureCheck check = verifySignature(message, signature, *key);
    artefact.unmap(mapped);
    artefact.close();
    switch (check) {
    case SignatureCheck::holds: break;
    case SignatureCheck::fails: return {{}, badSignatureMessage()};
    case SignatureCheck::unreadable: return {{}, unreadableMessage()};
    case SignatureCheck::noKey: return {{}, noKeyMessage()};
    }

    const auto top = unpack(artefactPath, into, limits);
    if (!top) return {{}, unreadableMessage()};
    const QString folder = QDir(into).absoluteFilePath(*top);
    if (const auto refusal = checkReleaseFolder(folder, expected)) return {{}, *refusal};
    return {folder, {}};
}

}  // namespace UpdateArtefact
