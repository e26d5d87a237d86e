#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <optional>

class QVBoxLayout;
class SettingsText;

// A group of rows on a faint rounded fill, with an optional caption above it. The rows stack
// without spacing; each draws its own divider.
class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(std::optional<QString> header, std::initializer_list<QWidget*> rows = {},
                          QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // The caption; none for a card without a header.
    SettingsText* caption() const { return caption_; }
    // The rounded fill that holds the rows.
    QWidget* body() const { return body_; }

private:
    SettingsText* caption_ = nullptr;
    QWidget* body_;
    QVBoxLayout* rows_;
};
