/*
 * These tests cover saving and loading the control's properties through a PropertyBag. Writing
 * stores only entries that differ from their defaults, each with its own Variant type. Reading
 * puts values straight into the fields without notifying the container, and it stops at the first
 * value that does not convert. MapBag keeps entries in a map and logs every key read, found or
 * not.
 */
#include <map>
#include <string>

#include "player_fixture.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {
namespace {

using testing_support::PlayerTest;

class MapBag final : public PropertyBag {
  public:
    // A missing key gives nullopt, but the read is still logged, which is how the count of seven
    // reads is checked.
    std::optional<Variant> Read(std::string_view key) override {
        reads.emplace_back(key);
        auto found = entries.find(std::string(key));
        if (found == entries.end()) return std::nullopt;
        return found->second;
    }
    void Write(std::string_view key, const Variant& value) override {
        entries[std::string(key)] = value;
    }
    std::map<std::string, Variant> entries;
    std::vector<std::string> reads;
};

TEST_F(PlayerTest, NewInstanceSavesNothingAndEmptyBagLoadsDefaults) {
    CreateNew();
    MapBag bag;
    player.WriteProperties(bag);
    EXPECT_TRUE(bag.entries.empty());

    testing_support::FakeContainer other_container;
    testing_support::FakeEngine other_engine;
    TunebrixPlayer loaded(PlayerServices{&other_container, &other_engine, nullptr, &multimedia});
    loaded.Initialize();
    loaded.ReadProperties(bag);
    // An empty bag leaves the defaults: priority 5, device 0, a zero stop time and a false
    // PlayLong.
    EXPECT_EQ(loaded.get_MP3SetPlayerPriority(), 5);
    EXPECT_EQ(loaded.get_MP3SetOutputDevice(), 0);
    EXPECT_EQ(loaded.get_MP3PlayStopPositionTime(), Date{0.0});
    EXPECT_EQ(loaded.get_MP3PlayLong(), VariantBool::False);
    EXPECT_EQ(loaded.get_MP3Title(), u"");  // a loaded instance takes no defaults
    EXPECT_EQ(bag.reads.size(), 7u);
}

TEST_F(PlayerTest, SavesChangedEntriesWithTheirTypes) {
    CreateNew();
    player.put_MP3SetPlayerPriority(3);
    player.put_MP3PlayStopPosition(900);
    player.put_MP3PlayStartPositionTime(Date{0.5});
    player.put_MP3PlayLong(VariantBool::True);
    player.put_MP3OutputPath(u"/tmp/out.wav");
    MapBag bag;
    player.WriteProperties(bag);
    // Only four of the five changes are saved; MP3OutputPath is never written to the bag.
    EXPECT_EQ(bag.entries.size(), 4u);
    EXPECT_EQ(bag.entries["MP3SetPlayerPriority"], Variant(std::int32_t{3}));
    EXPECT_EQ(bag.entries["MP3PlayStopPosition"], Variant(std::int32_t{900}));
    EXPECT_EQ(bag.entries["MP3PlayStartPositionTime"], Variant(Date{0.5}));
    EXPECT_EQ(bag.entries["MP3PlayLong"], Variant(VariantBool::True));
    EXPECT_EQ(bag.entries.count("MP3OutputPath"), 0u);
}

TEST_F(PlayerTest, LoadStoresStraightIntoTheFields) {
    player.Initialize();
    MapBag bag;
    bag.entries["MP3PlayStopPosition"] = Variant(std::int32_t{100});
    bag.entries["MP3PlayStartPosition"] = Variant(std::int32_t{500});
    bag.entries["MP3PlayStartPositionTime"] = Variant(Date{-0.5});
    // A 16-bit 7 is neither standard true nor false, yet it is stored and counts as true.
    bag.entries["MP3PlayLong"] = Variant(std::int16_t{7});
    player.ReadProperties(bag);
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 500);
    EXPECT_EQ(player.get_MP3PlayStopPosition(), 100);
    EXPECT_EQ(player.get_MP3PlayStartPositionTime(), Date{-0.5});
    EXPECT_TRUE(is_true(player.get_MP3PlayLong()));
    // Loading notifies the container of nothing.
    EXPECT_TRUE(container.notified.empty());
}

TEST_F(PlayerTest, LoadStopsAtAValueThatDoesNotConvert) {
    player.Initialize();
    MapBag bag;
    bag.entries["MP3SetPlayerPriority"] = Variant(std::int32_t{2});
    bag.entries["MP3PlayStartPosition"] = Variant(u"not a number");
    bag.entries["MP3PlayStopPosition"] = Variant(std::int32_t{100});
    // The priority, read before the bad start position, is kept, and the stop position after it is
    // never reached, so it stays at 0.
    EXPECT_THROW(player.ReadProperties(bag), AutomationError);
    EXPECT_EQ(player.get_MP3SetPlayerPriority(), 2);
    EXPECT_EQ(player.get_MP3PlayStopPosition(), 0);
}

}  // namespace
}  // namespace tunebrix
