#include "dictation/TextInserter.h"
#include "platform/TextTyping.h"
#include "platform/fakes/FakeTextTyping.h"
#include "platform/fakes/FakeAccessibleText.h"

#include <gtest/gtest.h>

namespace {

struct Inserter {
    FakeTextTyping* typing = new FakeTextTyping;
    TextInserter inserter{std::unique_ptr<TextTyping>(typing)};
};

}  // namespace

TEST(TextInserter, TypesInPiecesOfEighteenUnitsThatNeverSplitACharacter)
{
    const QString emoji = QString::fromUtf8("😀");
    struct Case {
        const char* name;
        QString text;
        QList<int> pieceSizes;
    };
    const QList<Case> cases{
        {"forty units", QString(40, u'a'), {18, 18, 4}},
        {"emoji across the cut", QString(17, u'a') + emoji + "bc", {17, 4}},
        {"emoji just before the cut", QString(16, u'a') + emoji + "bc", {18, 2}},
        {"emoji alone", emoji, {2}},
        {"short", "héllo " + emoji, {8}},
    };
    for (const Case& c : cases) {
        const QStringList pieces = TextInserter::chunks(c.text);
        QList<int> sizes;
        for (const QString& piece : pieces) sizes.append(int(piece.size()));
        EXPECT_EQ(sizes, c.pieceSizes) << c.name;
        EXPECT_EQ(pieces.join(QString()), c.text) << c.name;
    }

    Inserter i;
    EXPECT_TRUE(i.inserter.insert(QString(40, u'x')));
    EXPECT_EQ(i.typing->typed, (QStringList{QString(18, u'x'), QString(18, u'x'), QString(4, u'x')}));
}

TEST(TextInserter, ControlCharactersNeverReachTheKeyboard)
{
    Inserter i;
    EXPECT_TRUE(i.inserter.insert(QStringLiteral("ls\r\n rm\t-rf\x1b[A\u0085\u009b\x7f ok")));
    EXPECT_EQ(i.typing->typed, QStringList{"ls rm-rf[A ok"});

    // Nothing left to type is done at once.
    i.typing->typed.clear();
    EXPECT_TRUE(i.inserter.insert(QString()));
    EXPECT_TRUE(i.inserter.insert(QStringLiteral("\n\n")));
    EXPECT_TRUE(i.typing->typed.isEmpty());

    // Without a way to type, a phrase is not inserted.
    i.typing->available = false;
    EXPECT_FALSE(i.inserter.insert(QStringLiteral("hello")));
}

TEST(TextInserter, NamesTheAppInFrontThroughItsOwner)
{
    Inserter i;
    EXPECT_EQ(i.inserter.insertionTargetAppName(), std::nullopt);
    i.inserter.focusedAppName = [] { return std::optional<QString>("Text Editor"); };
    EXPECT_EQ(i.inserter.insertionTargetAppName(), "Text Editor");
}

TEST(TextInserter, WhileFollowingTheFocusTheFieldsAppIsAskedForOncePerFocusChange)
{
    auto* accessible = new FakeAccessibleText;
    accessible->app = QStringLiteral("Text Editor");
    TextInserter inserter(std::make_unique<FakeTextTyping>(), std::unique_ptr<AccessibleText>(accessible));
    inserter.focusedAppName = [] { return std::optional<QString>("Window in front"); };

    // Not following, nothing says when an answer goes stale: every call asks.
    inserter.insertionTargetAppName();
    inserter.insertionTargetAppName();
    EXPECT_EQ(accessible->lookups, 2);

    inserter.setFollowingFocus(true);
    EXPECT_TRUE(accessible->tracking);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(inserter.insertionTargetAppName(), "Text Editor");
    EXPECT_EQ(accessible->lookups, 3);

    accessible->moveFocus(QStringLiteral("Terminal"));
    EXPECT_EQ(inserter.insertionTargetAppName(), "Terminal");
    // Focus on no field: the window in front, asked of its owner each time.
    accessible->moveFocus(std::nullopt);
    EXPECT_EQ(inserter.insertionTargetAppName(), "Window in front");
    inserter.focusedAppName = [] { return std::optional<QString>("Other window"); };
    EXPECT_EQ(inserter.insertionTargetAppName(), "Other window");
    EXPECT_EQ(accessible->lookups, 5);

    // Following again starts afresh.
    inserter.setFollowingFocus(false);
    accessible->app = QStringLiteral("Mail");
    inserter.setFollowingFocus(true);
    EXPECT_EQ(inserter.insertionTargetAppName(), "Mail");
    EXPECT_EQ(accessible->lookups, 6);
}
