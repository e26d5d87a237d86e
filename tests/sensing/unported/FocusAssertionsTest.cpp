#include "sensing/unported/FocusAssertions.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AssertionsCase {
    const char* what;
    const char* json;
    std::optional<bool> on;
};

const AssertionsCase kCases[] = {
    {"one store with one record", R"({"data":[{"storeAssertionRecords":[{"id":"a"}]}]})", true},
    {"an empty store, then one with a record",
     R"({"data":[{"storeAssertionRecords":[]},{"storeAssertionRecords":[{}]}]})", true},
    {"the records' content plays no part", R"({"data":[{"storeAssertionRecords":[{}]}],"header":7})", true},
    {"empty and odd stores are skipped", R"({"data":[{},{"other":1},{"storeAssertionRecords":"x"},
        {"storeAssertionRecords":{"a":{}}},{"storeAssertionRecords":[{"b":1}]}]})",
     true},
    {"only empty stores", R"({"data":[{"storeAssertionRecords":[]},{}]})", false},
    {"a record that is no object does not count", R"({"data":[{"storeAssertionRecords":[1,"x",null]}]})", false},
    {"a store mixing objects and others is skipped", R"({"data":[{"storeAssertionRecords":[{},2]}]})", false},
    {"data holding a non-object", R"({"data":[{"storeAssertionRecords":[{}]},3]})", false},
    {"data that is an object", R"({"data":{"storeAssertionRecords":[{}]}})", false},
    {"no data", R"({"storeAssertionRecords":[{}]})", false},
    {"empty data", R"({"data":[]})", false},
    {"a top-level array", R"([{"data":[{"storeAssertionRecords":[{}]}]}])", std::nullopt},
    {"a cut-short file", R"({"data":[{"storeAssertionRecords":[{})", std::nullopt},
    {"an empty file", "", std::nullopt},
    {"a bare value", "true", std::nullopt},
};

}  // namespace

TEST(FocusAssertions, ReadsOnOnlyWhenSomeStoreHoldsARecord)
{
    for (const AssertionsCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FocusAssertions::read(QByteArrayView(c.json)), c.on);
    }
}
