#include "skins/unported/SafariBookmarks.h"

#include <gtest/gtest.h>

TEST(SafariBookmarks, WalksTheBar)
{
    const auto leaf = [](const QString& address, std::optional<QString> title) {
        QVariantMap uri;
        if (title) uri.insert("title", *title);
        return QVariantMap{{"WebBookmarkType", "WebBookmarkTypeLeaf"}, {"URLString", address}, {"URIDictionary", uri}};
    };
    QVariantMap noUri = leaf("https://nouri.test/", "No dictionary");
    noUri.remove("URIDictionary");
    const QVariantMap innerFolder{{"WebBookmarkType", "WebBookmarkTypeList"},
                                  {"Children", QVariantList{leaf("https://inside.test/", "Inside")}}};
    const QVariantMap bar{{"Title", "BookmarksBar"},
                          {"Children", QVariantList{innerFolder, leaf("https://news.test/", "News"),
                                                    leaf("https://untitled.test/", std::nullopt), noUri,
                                                    leaf("javascript:void(0)", "Bookmarklet"), QVariant(5)}}};
    const QVariantMap menu{{"Title", "BookmarksMenu"}, {"Children", QVariantList{leaf("https://menu.test/", "M")}}};
    const QVariantMap tree{{"Children", QVariantList{menu, bar}}};

    EXPECT_EQ(SafariBookmarks::readBar(tree),
              (QList<Bookmark>{{"https://news.test/", "News", "https://news.test/"},
                               {"https://untitled.test/", "https://untitled.test/", "https://untitled.test/"}}));

    QVariantList many;
    for (int i = 0; i < 70; ++i) many.append(leaf(QStringLiteral("https://s%1.test/").arg(i), "S"));
    EXPECT_EQ(SafariBookmarks::readBar(
                  QVariantMap{{"Children", QVariantList{QVariantMap{{"Title", "BookmarksBar"}, {"Children", many}}}}})
                  .size(),
              50);
    for (const QVariant& broken : {QVariant(), QVariant(QVariantList{}), QVariant(QVariantMap{{"Children", 3}}),
                                   QVariant(QVariantMap{{"Children", QVariantList{QVariantMap{{"Title", 1}}}}})}) {
        EXPECT_TRUE(SafariBookmarks::readBar(broken).isEmpty());
    }
}
