#include "x11/IslandOnX11.h"

#include "settings/SettingsBlocks.h"
#include "settings/SettingsSidebar.h"
#include "settings/SettingsWindow.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <QApplication>
#include <QLineEdit>

#include <optional>

namespace {

constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kSpace = 0x0020;

// The settings window on the test's X server, driven by the test's hand on the real pointer
// and keyboard (XTest), its settings in a file of the test's own.
class SettingsOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IslandOnX11::xServer())
            GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
        const QByteArray display = IslandOnX11::xServer()->displayName();
        hand.emplace(display);
        keyboard.emplace(display);
        ASSERT_TRUE(hand->isOpen() && keyboard->isOpen());
        // A page of two switches stands for the System HUD page.
        window = std::make_unique<SettingsWindow>(h.model, [](SettingsPage, SettingsContext& context) {
            AppSettings& s = context.settings;
            return new SettingsPageBody{new SettingsCard(
                QStringLiteral("HUD"),
                {new ToggleRow(QStringLiteral("Replace system HUD"), QStringLiteral("Shows volume in the island."),
                               true,
                               bindSetting(s, &AppSettings::replaceSystemHUD, &AppSettings::setReplaceSystemHUD,
                                           &AppSettings::replaceSystemHUDChanged)),
                 new ToggleRow(QStringLiteral("Show percentages"), std::nullopt, false,
                               bindSetting(s, &AppSettings::showPercentages, &AppSettings::setShowPercentages,
                                           &AppSettings::showPercentagesChanged))})};
        });
        h.model.setPendingSettingsPage(QStringLiteral("systemHUD"));
        window->move(20, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(arrives([&] { return window->isActiveWindow(); }));
        ASSERT_EQ(window->selection(), SettingsPage::systemHUD);
        ASSERT_NE(window->pageView(), nullptr);
        toggles = window->pageView()->findChildren<ToggleRow*>();
        ASSERT_EQ(toggles.size(), 2);
    }

    template <typename Condition>
    [[nodiscard]] static bool arrives(Condition condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    // What the settings file holds for `key`, read afresh from the disk.
    std::optional<bool> stored(const QString& key) const
    {
        const SettingsStore file(h.dir.filePath("settings.ini"));
        return file.contains(key) ? std::optional<bool>(file.value(key).toBool()) : std::nullopt;
    }

    // How many pixels of a widget's own picture are the accent colour.
    static int accentPixels(QWidget& widget)
    {
        const QImage image = widget.grab().toImage();
        const QColor accent = SettingsStyle::accent();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                        std::abs(c.blue() - accent.blue()) <
                    40)
                    ++n;
            }
        return n;
    }

    AppModelHarness h;
    std::optional<XTestPointer> hand;
    std::optional<XTestKeyboard> keyboard;
    std::unique_ptr<SettingsWindow> window;
    QList<ToggleRow*> toggles;
};

TEST_F(SettingsOnX11, AClickFlipsASwitchAndStoresItAtOnce)
{
    SettingsSwitch* first = toggles[0]->toggle();
    ASSERT_TRUE(h.settings.replaceSystemHUD());
    hand->moveTo(first->mapToGlobal(first->rect().center()));
    hand->click(1);
    ASSERT_TRUE(arrives([&] { return !h.settings.replaceSystemHUD(); }));
    EXPECT_TRUE(arrives([&] { return stored(QStringLiteral("replaceSystemHUD")) == false; }))
        << "in the file on the next turn of the event loop";
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(toggles[1]->isOn()) << "the other switch is left alone";
}

TEST_F(SettingsOnX11, TabReachesASwitchAndSpaceFlipsIt)
{
    QLineEdit* search = window->sidebar()->searchField()->edit();
    hand->moveTo(search->mapToGlobal(search->rect().center()));
    hand->click(1);
    ASSERT_TRUE(arrives([&] { return search->hasFocus(); }));

    SettingsSwitch* target = toggles[1]->toggle();
    const int unfocused = accentPixels(*target);
    const std::vector<QWidget*> chain = window->tabChain();
    const auto at = std::find(chain.begin(), chain.end(), target);
    ASSERT_NE(at, chain.end()) << "Tab reaches the switch";
    for (auto i = chain.begin(); i != at; ++i) {
        QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(keyboard->tap(kTab));
        ASSERT_TRUE(arrives([&] { return QApplication::focusWidget() != before; }));
    }
    ASSERT_EQ(QApplication::focusWidget(), target);
    EXPECT_GT(accentPixels(*target), unfocused + 20) << "a focused switch shows it";

    ASSERT_TRUE(h.settings.showPercentages());
    ASSERT_TRUE(keyboard->tap(kSpace));
    ASSERT_TRUE(arrives([&] { return !h.settings.showPercentages(); }));
    EXPECT_TRUE(arrives([&] { return stored(QStringLiteral("showPercentages")) == false; }));
    EXPECT_TRUE(h.settings.replaceSystemHUD()) << "only the focused switch flips";
}

}  // namespace
