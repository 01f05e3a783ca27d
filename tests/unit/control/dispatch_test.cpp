/*
 * These tests cover the late-bound call path into the player. Names resolve to member ids without
 * regard to case, the type library table fixes slot order, and dispatch::invoke converts arguments
 * to the declared type. Failures surface as AutomationError numbers. Invoke takes arguments in
 * declared order and reverses them for dispatch, and ErrorOf turns a thrown AutomationError into
 * its number, or 0 when the call succeeds.
 */
#include "control/dispatch.h"

#include <vector>

#include "player_fixture.h"
#include "tunebrix/automation_error.h"

namespace tunebrix {
namespace {

using dispatch::InvokeKind;
using testing_support::PlayerTest;

// Calls through dispatch with the arguments in declared order.
Variant Invoke(PlayerInterface& p, std::int32_t id, InvokeKind kind,
               std::vector<Variant*> args = {}) {
    // dispatch::invoke takes arguments last first, so {a, b} reaches it as {b, a}.
    std::vector<Variant*> reversed(args.rbegin(), args.rend());
    return dispatch::invoke(p, id, kind, reversed);
}

// Only AutomationError is caught; any other exception still fails the test.
std::int32_t ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

TEST(Dispatch, InterfaceMembersSitInTypeLibrarySlotOrder) {
    for (const typelib::Member& member : typelib::player_members()) {
        // Slots count from 1 and vtable indices from 0, so slot 30 sits at index 29.
        EXPECT_EQ(dispatch::vtable_index_of_slot(member.slot), member.slot - 1) << member.name;
    }
}

TEST(Dispatch, NamesResolveWithoutRegardToCase) {
    EXPECT_EQ(dispatch::id_of_name("MP3Open"), 0x6003001E);
    EXPECT_EQ(dispatch::id_of_name("mp3open"), 0x6003001E);
    EXPECT_EQ(dispatch::id_of_name("mp3setplayerpriority"), 0x68030008);
    // An unknown name fails with 438, the same number as an unknown id.
    EXPECT_EQ(ErrorOf([] { dispatch::id_of_name("MP3Rewind"); }), 438);
}

TEST(TypeLibrary, TableHasTheInterfaceShape) {
    const auto members = typelib::player_members();
    // There are 56 members, with slots running 1 to 56 in table order and no zero id.
    ASSERT_EQ(members.size(), 56u);
    EXPECT_EQ(members.front().name, "MP3Open");
    EXPECT_EQ(members.back().name, "MP3SetComment");
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].slot, static_cast<int>(i) + 1);
        EXPECT_NE(members[i].id, 0);
    }
    EXPECT_EQ(typelib::event_members().size(), 3u);
    // The same id can stand for more than one member, so lookup needs the kind as well; the
    // priority's put is slot 30.
    EXPECT_EQ(typelib::find_member(0x68030008, typelib::Kind::PropPut)->slot, 30);
}

TEST_F(PlayerTest, DispatchAndVtableReachTheSameMember) {
    CreateNew();
    Variant priority(std::int32_t{3});
    Invoke(player, dispatch::id_of_name("MP3SetPlayerPriority"), InvokeKind::PropertyPut,
           {&priority});
    EXPECT_EQ(player.get_MP3SetPlayerPriority(), 3);
    player.put_MP3PlayStartPosition(77);
    EXPECT_EQ(Invoke(player, 0x68030006, InvokeKind::PropertyGet), Variant(std::int32_t{77}));
    // Slot 33 reaches the same getter as id 0x68030006 with a property get.
    EXPECT_EQ(dispatch::call_slot(player, 33, {}), Variant(std::int32_t{77}));
}

TEST_F(PlayerTest, ArgumentsAreConvertedToTheDeclaredType) {
    CreateNew();
    Variant text(u"1234");
    Invoke(player, 0x68030006, InvokeKind::PropertyPut, {&text});
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 1234);
    Variant half(2.5);
    Invoke(player, 0x68030006, InvokeKind::PropertyPut, {&half});
    // 2.5 lies halfway, so it rounds to the even 2 and not to 3.
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 2);  // halves to even
    Variant yes(VariantBool::True);
    Invoke(player, 0x68030002, InvokeKind::PropertyPut, {&yes});
    EXPECT_EQ(player.get_MP3PlayLong(), VariantBool::True);
}

TEST_F(PlayerTest, FailuresOfTheCallItself) {
    CreateNew();
    Variant word(u"abc");
    Variant huge(1e12);
    Variant one(std::int32_t{1});
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"type mismatch", [&] { Invoke(player, 0x68030006, InvokeKind::PropertyPut, {&word}); }},
        {"overflow", [&] { Invoke(player, 0x68030006, InvokeKind::PropertyPut, {&huge}); }},
        {"too many",
         [&] {
             Invoke(player, 0x68030006, InvokeKind::PropertyPut, {&one, &one});
         }},
        {"missing", [&] { Invoke(player, 0x68030006, InvokeKind::PropertyPut, {}); }},
        {"write-only get", [&] { Invoke(player, 0x6803000D, InvokeKind::PropertyGet); }},
        {"read-only put", [&] { Invoke(player, 0x68030018, InvokeKind::PropertyPut, {&one}); }},
        {"unknown id", [&] { Invoke(player, 0x12345, InvokeKind::Method); }},
    };
    // The numbers follow the cases in order: 13 type mismatch, 6 overflow for 1e12 in a 32-bit
    // value, 450 for too many arguments, 449 for a missing one, then 438 for a get of a write-only
    // member, a put to a read-only one and an unknown id.
    const std::int32_t expected[] = {13, 6, 450, 449, 438, 438, 438};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ErrorOf(cases[i].second), expected[i]) << cases[i].first;
    }
    // None of the failed puts reached the field, so it keeps its starting 0.
    EXPECT_EQ(player.get_MP3PlayStartPosition(), 0);
}

}  // namespace
}  // namespace tunebrix
