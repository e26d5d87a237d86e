#pragma once

#include "settings/SettingsPage.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QLineEdit;
class QVBoxLayout;
class SettingsText;

// A page's row in the sidebar: its tile and title on the accent while it is selected. Up and
// Down move to the row above or below.
class SettingsSidebarRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSidebarRow(SettingsPage page, QWidget* parent = nullptr);

    SettingsPage page() const { return page_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

signals:
    void stepRequested(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SettingsPage page_;
    bool selected_ = false;
};

// The search field: a magnifier, the text and, while there is any text (blanks too), a
// button that clears it.
class SettingsSearchField final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSearchField(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QAbstractButton* clearButton() const { return clear_; }

signals:
    void downRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QAbstractButton* clear_;
};

// The window's left column: the search field over the list of pages in two sections
// ("Notch", or "Island" where the island floats, and "Lumeva"), or, while there is a query, the
// pages that match it ("No results" when none does). Choosing a row asks for its page; the
// sidebar itself never changes the selection.
class SettingsSidebar final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    SettingsSearchField* searchField() const { return search_; }
    void setSelection(SettingsPage page);
    // Whether the island hangs from a notch, which the features' section is named for.
    void setNotched(bool notched);

    // What the sidebar lists now, top to bottom.
    std::vector<SettingsPage> listedPages() const;
    const std::vector<SettingsSidebarRow*>& rows() const { return rows_; }
    QStringList sectionLabels() const;
    bool showsNoResults() const { return noResults_ != nullptr; }
    SettingsText* noResultsText() const { return noResults_; }
    SettingsSidebarRow* rowFor(SettingsPage page) const;

    static constexpr int kWidth = 232;

signals:
    void pageChosen(SettingsPage page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addRow(SettingsPage page);
    void addSectionLabel(const QString& text);
    void step(SettingsSidebarRow* from, int direction);

    SettingsSearchField* search_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    SettingsPage selection_ = SettingsPage::general;
    bool notched_ = true;
    std::vector<SettingsSidebarRow*> rows_;
    std::vector<SettingsText*> labels_;
    SettingsText* noResults_ = nullptr;
};
