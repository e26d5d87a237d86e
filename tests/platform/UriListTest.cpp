#include "platform/UriList.h"

#include <gtest/gtest.h>

namespace {

TEST(UriListTest, ParsesTheListsProgramsWrite)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QUrl> urls;
    } cases[] = {
        {"nothing", "", {}},
        {"CRLF lines with a comment",
         "# from the file manager\r\nfile:///home/ada/report.pdf\r\nfile:///home/ada/a%20b.txt\r\n",
         {QUrl("file:///home/ada/report.pdf"), QUrl::fromLocalFile("/home/ada/a b.txt")}},
        {"LF lines, the last without its break",
         "file:///a\nhttps://example.org/x",
         {QUrl("file:///a"), QUrl("https://example.org/x")}},
        {"blank lines and spaces around URIs",
         "\r\n   \r\n  file:///a  \r\n\n\tfile:///b\t\n",
         {QUrl("file:///a"), QUrl("file:///b")}},
        {"lines that are no absolute URI",
         "/home/ada/relative.txt\nnot a uri\nhttp://[::1\nfile:///kept\n",
         {QUrl("file:///kept")}},
        {"a comment that looks like a URI", "#file:///secret\n", {}},
        {"a NUL at the end, as C strings have", QByteArray("file:///a\r\n\0\0", 13), {QUrl("file:///a")}},
        {"a NUL inside a line", QByteArray("file:///a\0b\nfile:///c\n", 22), {QUrl("file:///c")}},
        {"a line cut off at the limit",
         "file:///kept\n" + QByteArray(UriList::kMaxBytes - 13 - 20, '#') + "\nfile:///cut/off/here/longer",
         {QUrl("file:///kept")}},
        {"a limit that falls on a line break",
         "file:///kept\n" + QByteArray(UriList::kMaxBytes, '\n') + "file:///beyond\n",
         {QUrl("file:///kept")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UriList::parse(c.bytes), c.urls);
    }
}

}  // namespace
