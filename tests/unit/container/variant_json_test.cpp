/*
 * Checks conversion between Variant and JSON. Reading takes either a one-key object whose key
 * names the type, or a plain number, string or boolean. Writing tags every value, and what is
 * written reads back equal.
 */
#include "platform/container/variant_json.h"

#include <gtest/gtest.h>

#include "platform/automation/date_time.h"

namespace tunebrix {
namespace {

struct ReadCase {
    const char* json;
    Variant expected;
};

class VariantFromJson : public ::testing::TestWithParam<ReadCase> {};

TEST_P(VariantFromJson, ReadsTypedAndPlainValues) {
    const ReadCase c = GetParam();
    EXPECT_EQ(variant_from_json(Json::parse(c.json)), c.expected) << c.json;
}

// r8 takes an integer 3 as the double 3.0. A "time" string becomes a fraction of a day, so one
// minute is 60 / 86400.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantFromJson,
    ::testing::Values(
        ReadCase{R"({"i2": -32768})", Variant(std::int16_t{-32768})},
        ReadCase{R"({"i4": 2147483647})", Variant(std::int32_t{2147483647})},
        ReadCase{R"({"r8": 2.5})", Variant(2.5)}, ReadCase{R"({"r8": 3})", Variant(3.0)},
        ReadCase{R"({"bool": true})", Variant(VariantBool::True)},
        ReadCase{R"({"bool": false})", Variant(VariantBool::False)},
        ReadCase{R"({"date": -0.25})", Variant(Date{-0.25})},
        ReadCase{R"({"time": "00:01:00"})", Variant(Date{60.0 / 86400.0})},
        ReadCase{R"({"bstr": "a\u00e9\ud83c\udfb5"})", Variant(u"a\u00e9\U0001F3B5")},
        ReadCase{R"({"empty": null})", Variant()}, ReadCase{"5", Variant(std::int32_t{5})},
        ReadCase{"-1", Variant(std::int32_t{-1})}, ReadCase{"0.5", Variant(0.5)},
        ReadCase{R"("text")", Variant(u"text")}, ReadCase{"true", Variant(VariantBool::True)}));

class VariantFromBadJson : public ::testing::TestWithParam<const char*> {};

TEST_P(VariantFromBadJson, IsAnError) {
    EXPECT_THROW(variant_from_json(Json::parse(GetParam())), VariantJsonError) << GetParam();
}

// These inputs are rejected: values past the i2 or i4 range or of the wrong JSON type, empty with
// anything but null, the time "25:00", a collection tag, an unknown tag, two tags at once, an
// empty object, null, an array, and a plain integer too big for i4.
INSTANTIATE_TEST_SUITE_P(Shapes, VariantFromBadJson,
                         ::testing::Values(R"({"i2": 32768})", R"({"i4": 2147483648})",
                                           R"({"i4": 1.5})", R"({"i4": "5"})", R"({"r8": "x"})",
                                           R"({"bool": 1})", R"({"bstr": 5})", R"({"empty": 0})",
                                           R"({"time": "25:00"})", R"({"collection": []})",
                                           R"({"int": 5})", R"({"i4": 1, "i2": 1})", "{}", "null",
                                           "[1]", "4294967296"));

TEST(VariantToJson, WritesEveryTypeTyped) {
    CollectionRef collection = Collection::make();
    collection->Add(Variant(u"C:\\a.mp3"));
    collection->Add(Variant(std::int16_t{7}));
    const struct {
        Variant value;
        Json expected;
    } cases[] = {
        {Variant(), Json::parse(R"({"empty": null})")},
        {Variant(std::int16_t{-2}), Json::parse(R"({"i2": -2})")},
        {Variant(std::int32_t{1610809374}), Json::parse(R"({"i4": 1610809374})")},
        {Variant(0.1), Json::parse(R"({"r8": 0.1})")},
        {Variant(static_cast<VariantBool>(1)), Json::parse(R"({"bool": true})")},
        {Variant(Date{0.0}), Json::parse(R"({"date": 0.0})")},
        {Variant(u"\u00fc\U0001F3B5"), Json::parse(R"({"bstr": "\u00fc\ud83c\udfb5"})")},
        {Variant(collection), Json::parse(R"({"collection": [{"bstr": "C:\\a.mp3"}, {"i2": 7}]})")},
    };
    for (const auto& c : cases) EXPECT_EQ(variant_to_json(c.value), c.expected) << c.expected;
}

TEST(VariantToJson, ReadsBackWhatItWrote) {
    for (const Variant& v : {Variant(std::int16_t{-1}), Variant(std::int32_t{-7}), Variant(1e-300),
                             Variant(VariantBool::True), Variant(Date{kLastDate}), Variant(u"")}) {
        EXPECT_EQ(variant_from_json(variant_to_json(v)), v);
    }
}

}  // namespace
}  // namespace tunebrix
