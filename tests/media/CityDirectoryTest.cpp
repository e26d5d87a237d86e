#include "media/CityDirectory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using City = CityDirectory::City;

const QString sourceRoot = QStringLiteral(LUMEVA_TEST_DATA "/../..");

// A directory over a list written for the test.
struct ListedDirectory {
    explicit ListedDirectory(const QByteArray& text)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    QStringList searchNames(const QString& query, int limit = 6)
    {
        QStringList names;
        for (const City& city : directory.search(query, limit)) names.append(city.display());
        return names;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("cities.txt");
    CityDirectory directory{path};
};

}  // namespace

TEST(CityDirectoryTest, ParsesOneCityALine)
{
    const QByteArray text =
        "Springfield\n"
        "Springfield|Illinois\n"
        "\n"
        "||Bern|Canton|Switzerland\n"
        "Ends|\n"
        "|||\n"
        " Spaced | Out\r\n";
    const QList<City> expected = {
        {"Springfield", ""}, {"Springfield", "Illinois"}, {"Bern", "Canton|Switzerland"},
        {"Ends", ""},        {" Spaced ", " Out\r"},
    };
    EXPECT_EQ(CityDirectory::parse(text), expected);
    EXPECT_EQ(expected.at(0).display(), "Springfield");
    EXPECT_EQ(expected.at(1).display(), "Springfield, Illinois");
    EXPECT_EQ(expected.at(1).id(), "Springfield|Illinois");
}

TEST(CityDirectoryTest, FoldsCaseAndDiacritics)
{
    const std::pair<QString, QString> cases[] = {
        {"Zürich", "zurich"},     {"ZURICH", "zurich"}, {"São Paulo", "sao paulo"},
        {"Ångström", "angstrom"}, {"ÉVORA", "evora"},   {"Reykjavík", "reykjavik"},
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(CityDirectory::fold(text), folded) << text.toStdString();
}

TEST(CityDirectoryTest, PutsPrefixHitsBeforeInnerHitsInListOrder)
{
    ListedDirectory list("Amsterdam|Netherlands\nRotterdam|Netherlands\nAmstelveen|Netherlands\n");
    EXPECT_EQ(list.searchNames("am"),
              QStringList({"Amsterdam, Netherlands", "Amstelveen, Netherlands", "Rotterdam, Netherlands"}));
    EXPECT_EQ(list.searchNames(" \tAM  "), list.searchNames("am"));
    EXPECT_EQ(list.searchNames("am", 2), QStringList({"Amsterdam, Netherlands", "Amstelveen, Netherlands"}));
    EXPECT_EQ(list.searchNames("lan"), QStringList());  // the region is not searched
}

TEST(CityDirectoryTest, StopsAtTheLimitOfPrefixHits)
{
    QByteArray text = "Bastia\nAbano\n";
    for (int i = 0; i < 10; ++i) text += "Ba" + QByteArray::number(i) + "\n";
    ListedDirectory list(text);
    EXPECT_EQ(list.searchNames("ba"), QStringList({"Bastia", "Ba0", "Ba1", "Ba2", "Ba3", "Ba4"}));
}

TEST(CityDirectoryTest, FindsNamesWhateverTheirAccentsAndCase)
{
    ListedDirectory list("São Paulo|Brazil\nParis|France\nZürich|Switzerland\nZURICH\n");
    const std::pair<QString, QStringList> cases[] = {
        {"sao", {"São Paulo, Brazil"}},
        {"PARIS", {"Paris, France"}},
        {"zur", {"Zürich, Switzerland", "ZURICH"}},
        {"ZÜR", {"Zürich, Switzerland", "ZURICH"}},
    };
    for (const auto& [query, names] : cases) EXPECT_EQ(list.searchNames(query), names) << query.toStdString();
}

TEST(CityDirectoryTest, AShortQueryFindsNothingAndReadsNothing)
{
    ListedDirectory list("Oslo|Norway\n");
    for (const QString query : {"", "o", " o ", "\to\u00a0"}) {
        EXPECT_EQ(list.searchNames(query), QStringList()) << query.toStdString();
        EXPECT_FALSE(list.directory.isLoaded());
    }
    EXPECT_EQ(list.searchNames("os"), QStringList({"Oslo, Norway"}));
}

TEST(CityDirectoryTest, AMissingListIsAnEmptyDirectory)
{
    CityDirectory directory(QStringLiteral("/nonexistent/cities.txt"));
    EXPECT_TRUE(directory.search("Paris", 6).isEmpty());
    EXPECT_TRUE(directory.isLoaded());
}

// The tables are the pinned copies the list was made from (tests/media/tzdata, tzdata 2025b), so
// a tzdata update on the machine does not change what the script makes.
TEST(CityDirectoryTest, TheShippedListIsWhatItsScriptMakesFromTzdata)
{
    QTemporaryDir dir;
    const QString remade = dir.filePath("cities.txt");
    const QString tables = QStringLiteral(LUMEVA_TEST_DATA "/tzdata");
    const int status = QProcess::execute("python3", {sourceRoot + "/tools/make-cities.py", tables, remade});
    ASSERT_EQ(status, 0);
    QFile shipped(sourceRoot + "/Halvern/resources/cities.txt");
    QFile made(remade);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    EXPECT_EQ(text, made.readAll());

    EXPECT_FALSE(text.contains('\r'));
    EXPECT_TRUE(text.endsWith('\n'));
    const QList<City> cities = CityDirectory::parse(text);
    EXPECT_GT(cities.size(), 200);
    QSet<QString> ids;
    for (const City& city : cities) {
        EXPECT_FALSE(city.name.contains('_')) << city.name.toStdString();
        EXPECT_FALSE(city.region.isEmpty()) << city.name.toStdString();
        EXPECT_FALSE(ids.contains(city.id())) << city.id().toStdString();
        ids.insert(city.id());
    }
    CityDirectory directory(shipped.fileName());
    EXPECT_EQ(directory.search("sao p", 6), QList<City>({{"Sao Paulo", "Brazil"}}));
}
