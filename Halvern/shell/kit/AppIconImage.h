#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

// An app's icon fitted into a square of `side` and centred. The icon is read elsewhere: until it
// is there (and for an app without one) this stays hidden and `fallback`, when given, shows in
// its place; the caller lays out both.
class AppIconImage final : public QWidget {
public:
    AppIconImage(QString bundleID, QString appName, int side, QWidget* fallback = nullptr, QWidget* parent = nullptr);

    bool hasIcon() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the icon when it has been read; whether it has.
    bool takeIcon();

    QString bundleID_;
    QString appName_;
    QPointer<QWidget> fallback_;
    QImage image_;
};
