/*
 * Checks the JSON property bag: writes keep the order of a key's first write and its last value,
 * FromJson and Load accept tagged or plain values, Save and Load round-trip every type, and bad
 * input or files throw.
 */
#include "platform/container/json_property_bag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tunebrix {
namespace {

TEST(JsonPropertyBag, KeepsFirstWriteOrderAndTakesTheLastValue) {
    JsonPropertyBag bag;
    bag.Write("MP3SetPlayerPriority", Variant(std::int32_t{3}));
    bag.Write("MP3PlayLong", Variant(VariantBool::True));
    bag.Write("MP3SetPlayerPriority", Variant(std::int32_t{1}));
    // The second write of MP3SetPlayerPriority replaces 3 with 1 but keeps its first place.
    EXPECT_EQ(bag.ToJson().dump(),
              R"({"MP3SetPlayerPriority":{"i4":1},"MP3PlayLong":{"bool":true}})");
    EXPECT_EQ(bag.Read("MP3PlayLong"), Variant(VariantBool::True));
    EXPECT_EQ(bag.Read("MP3PlayStopPosition"), std::nullopt);
}

TEST(JsonPropertyBag, FromJsonTakesTypedAndPlainValues) {
    JsonPropertyBag bag = JsonPropertyBag::FromJson(
        Json::parse(R"({"MP3PlayStartPositionTime": {"date": -0.5}, "MP3SetOutputDevice": 2})"));
    EXPECT_EQ(bag.Read("MP3PlayStartPositionTime"), Variant(Date{-0.5}));
    // A plain JSON 2 reads back as a 32-bit integer.
    EXPECT_EQ(bag.Read("MP3SetOutputDevice"), Variant(std::int32_t{2}));
    EXPECT_THROW(JsonPropertyBag::FromJson(Json::parse("[1]")), VariantJsonError);
    EXPECT_THROW(JsonPropertyBag::FromJson(Json::parse(R"({"a": null})")), VariantJsonError);
}

class JsonPropertyBagFile : public ::testing::Test {
  protected:
    // The process id and test name keep each test's folder apart from other runs and tests.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("bag-test-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(JsonPropertyBagFile, SavesAndLoadsEveryValueTyped) {
    JsonPropertyBag bag;
    bag.Write("MP3PlayStopPositionTime", Variant(Date{0.25}));
    bag.Write("MP3PlayStopPosition", Variant(std::int32_t{-5}));
    bag.Write("MP3PlayLong", Variant(VariantBool::False));
    bag.Save(dir / "bag.json");
    JsonPropertyBag loaded = JsonPropertyBag::Load(dir / "bag.json");
    // Comparing entries checks the types too, so the date, the int and the bool each come back as
    // written.
    EXPECT_EQ(loaded.entries(), bag.entries());
}

TEST_F(JsonPropertyBagFile, LoadFailsForAMissingOrBrokenFile) {
    EXPECT_THROW(JsonPropertyBag::Load(dir / "missing.json"), std::runtime_error);
    std::ofstream(dir / "broken.json") << "{\"MP3PlayLong\": ";
    EXPECT_THROW(JsonPropertyBag::Load(dir / "broken.json"), std::runtime_error);
    // Save does not create the missing parent folder, so this write fails.
    EXPECT_THROW(JsonPropertyBag().Save(dir / "no-such-dir" / "bag.json"), std::runtime_error);
}

}  // namespace
}  // namespace tunebrix
