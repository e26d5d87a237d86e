#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace updatetest {

// An Ed25519 key pair made for one test.
class SigningKey final {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    QString publicKeyHex() const;
    QByteArray sign(const QByteArray& message) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

// One entry of a tarball a test makes, written as given: no name is cleaned or refused.
struct TarEntry {
    enum class Kind { file, directory, symlink, hardLink, fifo };
    QString path;
    Kind kind = Kind::file;
    QByteArray content;  // a file's bytes
    QString link;        // a symlink's or hard link's target
    unsigned mode = 0644;
};

// The entries of a good release folder `top` with `version` in its VERSION.
QList<TarEntry> releaseEntries(const QString& top, const QString& version);
// The entries as a gzip-compressed tarball.
QByteArray tarGz(const QList<TarEntry>& entries);
// Writes `entries` as files under `folder` (a fake installed release).
void writeTree(const QString& folder, const QList<TarEntry>& entries, const QString& stripTop);

// A digest of everything under `folder`: names, kinds, permissions, contents, link targets.
QByteArray treeHash(const QString& folder);
// The names in `folder`, hidden ones included.
QStringList listing(const QString& folder);

// A web server on 127.0.0.1 for one test: it records every request (method, target, body) and
// answers by path from `routes`; a path it does not know gets 404.
class RecordingServer final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray contentType;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
    };

    RecordingServer();
    QUrl base() const;
    QUrl url(const QString& path) const;
    QMap<QByteArray, Response> routes;
    const QList<Request>& requests() const { return requests_; }
    int connections() const { return connections_; }
    // Processes events until `count` requests have come in (or a few seconds pass).
    bool waitForRequests(int count);

private:
    void read(QTcpSocket* socket);

    QTcpServer server_;
    QList<Request> requests_;
    int connections_ = 0;
};

}  // namespace updatetest
