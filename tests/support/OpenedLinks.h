#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// The links the desktop was asked to open, by scheme, instead of opening them.
class OpenedLinks final : public QObject {
    Q_OBJECT
public:
    OpenedLinks()
    {
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedLinks() override
    {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    static constexpr const char* kSchemes[] = {"https", "http", "file", "javascript", "smb"};
};
