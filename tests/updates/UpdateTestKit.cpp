#include "UpdateTestKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

namespace updatetest {

struct SigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

SigningKey::SigningKey()
    : key_(std::make_unique<Key>())
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &key_->pkey);
    EVP_PKEY_CTX_free(context);
}

SigningKey::~SigningKey() { EVP_PKEY_free(key_->pkey); }

QString SigningKey::publicKeyHex() const
{
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_->pkey, raw, &size);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), int(size)).toHex());
}

QByteArray SigningKey::sign(const QByteArray& message) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey);
    QByteArray signature(64, '\0');
    size_t size = 64;
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

QList<TarEntry> releaseEntries(const QString& top, const QString& version)
{
    using K = TarEntry::Kind;
    return {
        {top + "/", K::directory, {}, {}, 0755},
        {top + "/VERSION", K::file, version.toUtf8() + "\n", {}, 0644},
        {top + "/bin/", K::directory, {}, {}, 0755},
        {top + "/bin/lumeva", K::file, "#!/bin/sh\necho lumeva " + version.toUtf8() + "\n", {}, 0755},
        {top + "/share/", K::directory, {}, {}, 0755},
        {top + "/share/lumeva/", K::directory, {}, {}, 0755},
        {top + "/share/lumeva/cues.txt", K::file, "cues of " + version.toUtf8(), {}, 0644},
        {top + "/share/lumeva/current", K::symlink, {}, "cues.txt", 0777},
    };
}

namespace {

la_ssize_t appendTo(struct archive*, void* data, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

}  // namespace

QByteArray tarGz(const QList<TarEntry>& entries)
{
    QByteArray out;
    struct archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open(writer, &out, nullptr, appendTo, nullptr);
    for (const TarEntry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_perm(entry, e.mode & 07777);
        switch (e.kind) {
        case TarEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.content.size());
            break;
        case TarEntry::Kind::directory: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case TarEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.link.toUtf8().constData());
            break;
        case TarEntry::Kind::hardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.link.toUtf8().constData());
            break;
        case TarEntry::Kind::fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
        }
        archive_write_header(writer, entry);
        if (e.kind == TarEntry::Kind::file && !e.content.isEmpty())
            archive_write_data(writer, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

void writeTree(const QString& folder, const QList<TarEntry>& entries, const QString& stripTop)
{
    QDir().mkpath(folder);
    for (const TarEntry& e : entries) {
        QString relative = e.path;
        if (relative.startsWith(stripTop + "/")) relative = relative.mid(stripTop.size() + 1);
        if (relative.isEmpty()) continue;
        const QString path = folder + "/" + relative;
        switch (e.kind) {
        case TarEntry::Kind::directory: QDir().mkpath(path); break;
        case TarEntry::Kind::file: {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(e.content);
            file.close();
            chmod(QFile::encodeName(path).constData(), e.mode & 0777);
            break;
        }
        case TarEntry::Kind::symlink: QFile::link(e.link, path); break;
        default: break;
        }
    }
}

QByteArray treeHash(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(it.next());
    names.sort();
    for (const QString& name : names) {
        struct stat info {};
        lstat(QFile::encodeName(name).constData(), &info);
        hash.addData(QDir(folder).relativeFilePath(name).toUtf8());
        hash.addData(QByteArray::number(info.st_mode));
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t size = readlink(QFile::encodeName(name).constData(), target, sizeof target);
            hash.addData(QByteArray(target, size > 0 ? int(size) : 0));
        } else if (S_ISREG(info.st_mode)) {
            QFile file(name);
            file.open(QIODevice::ReadOnly);
            hash.addData(file.readAll());
        }
    }
    return hash.result().toHex();
}

QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

RecordingServer::RecordingServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    });
}

QUrl RecordingServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

QUrl RecordingServer::url(const QString& path) const
{
    QUrl url = base();
    url.setPath(path);
    return url;
}

bool RecordingServer::waitForRequests(int count)
{
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, 5000);
}

void RecordingServer::read(QTcpSocket* socket)
{
    QByteArray data = socket->property("data").toByteArray() + socket->readAll();
    socket->setProperty("data", data);
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QByteArray head = data.left(headEnd);
    qsizetype length = 0;
    QByteArray contentType;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:")) length = trimmed.mid(15).trimmed().toLongLong();
        if (trimmed.toLower().startsWith("content-type:")) contentType = trimmed.mid(13).trimmed();
    }
    if (data.size() < headEnd + 4 + length) return;
    socket->setProperty("data", QByteArray());
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    Request request{requestLine.value(0), requestLine.value(1), contentType, data.mid(headEnd + 4, length)};
    requests_.append(request);
    const QByteArray path =
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    const Response response = routes.value(path, Response{404, "missing"});
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) +
                  " X\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body);
    socket->disconnectFromHost();
}

}  // namespace updatetest
