#include "agents/JsonMembers.h"

#include <gtest/gtest.h>

namespace {

// The value of member "a", as text; none when the object is refused.
std::optional<QByteArray> memberA(QByteArrayView text)
{
    static constexpr QByteArrayView names[] = {"a"};
    QByteArrayView values[1];
    if (!JsonMembers::read(text, names, values)) return std::nullopt;
    return values[0].toByteArray();
}

}  // namespace

TEST(JsonMembers, TakesTheNamedMemberOfOneWellFormedObject)
{
    const struct {
        QByteArray text;
        std::optional<QByteArray> a;
    } cases[] = {
        {R"({"a":"x"})", R"("x")"},
        {" \t{ \"a\" : [1, {\"b\":null}] , \"c\":true }\r\n", R"([1, {"b":null}])"},
        {R"({"b":{"a":2},"a":-3.5e+2})", "-3.5e+2"},  // a member of an inner object is not the object's
        {R"({"a":1,"a":false})", "false"},            // written twice: the last
        {R"({"\u0061":5})", "5"},                     // the name escaped
        {R"({"b":"a"})", ""},                         // not there
        {R"({})", ""},
        {R"({"a":1}x)", std::nullopt},
        {R"({"a":1,})", std::nullopt},
        {R"({"a":01})", std::nullopt},
        {R"({"a":.5})", std::nullopt},
        {R"({"a":tru})", std::nullopt},
        {R"({"a":1,"b":-2e999})", std::nullopt},
        {R"({"a":"\q"})", std::nullopt},
        {R"({"a":"\u12"})", std::nullopt},
        {R"({"a":"cut short)", std::nullopt},
        {R"({"a":[1,2)", std::nullopt},
        {R"({"a" 1})", std::nullopt},
        {R"([{"a":1}])", std::nullopt},
        {"", std::nullopt},
        {"{\"a\":" + QByteArray(JsonMembers::maxDepth, '[') + QByteArray(JsonMembers::maxDepth, ']') + "}",
         std::nullopt},
        {"{\"a\":" + QByteArray(JsonMembers::maxDepth - 1, '[') + QByteArray(JsonMembers::maxDepth - 1, ']') + "}",
         QByteArray(JsonMembers::maxDepth - 1, '[') + QByteArray(JsonMembers::maxDepth - 1, ']')},
    };
    for (const auto& c : cases) EXPECT_EQ(memberA(c.text), c.a) << c.text.left(80).constData();
}

TEST(JsonMembers, ReadsStringsAndNumbersAsWritten)
{
    EXPECT_EQ(JsonMembers::string(R"("a\"b\\c\/\n\u00e9\ud83d\ude00")"), QStringLiteral("a\"b\\c/\n\u00e9\U0001F600"));
    EXPECT_EQ(JsonMembers::string(R"("plain")"), QStringLiteral("plain"));
    EXPECT_EQ(JsonMembers::plainString(R"("plain")"), QByteArrayView("plain"));
    EXPECT_EQ(JsonMembers::plainString(R"("t\u0061b")"), std::nullopt);
    EXPECT_EQ(JsonMembers::string("12"), std::nullopt);
    EXPECT_EQ(JsonMembers::string(R"("open)"), std::nullopt);

    EXPECT_EQ(JsonMembers::number("-0.5e-3"), -0.0005);
    EXPECT_EQ(JsonMembers::number("188"), 188);
    EXPECT_EQ(JsonMembers::number("1e999"), std::nullopt);
    EXPECT_EQ(JsonMembers::number(R"("188")"), std::nullopt);
    EXPECT_EQ(JsonMembers::number("1 "), std::nullopt);
}
