/*
 * Checks the readers that pull fields out of a script host's JSON op: the op name, bounded
 * integers and integer pairs, typed values, the member id from a name or a numeric id, and the
 * call path. Every malformed shape must raise ProtocolError rather than fall back to a default.
 */
#include "hosts/script/op_fields.h"

#include <gtest/gtest.h>

#include "hosts/script/member_call.h"
#include "hosts/script/protocol_error.h"

namespace tunebrix::script {
namespace {

TEST(OpName, NeedsAnObjectWithAStringOp) {
    EXPECT_EQ(op_name(Json::parse(R"({"op": "get"})")), "get");
    // An array, a bare string, an object without op, or an op that is not a string are all
    // rejected.
    for (const char* bad : {R"([1])", R"("get")", R"({})", R"({"op": 5})"}) {
        EXPECT_THROW(op_name(Json::parse(bad)), ProtocolError) << bad;
    }
}

// An integer field must be a JSON integer within the given bounds: -1 is below 0, 1.5 is not
// integral, and "5" is a string. A missing field throws, unless it is read with
// optional_integer_field, which gives nullopt instead.
TEST(Fields, IntegersMustBeInRange) {
    const Json op = Json::parse(R"({"ms": 5, "neg": -1, "real": 1.5, "text": "5"})");
    EXPECT_EQ(integer_field(op, "ms", 0, 10), 5);
    EXPECT_THROW(integer_field(op, "neg", 0, 10), ProtocolError);
    EXPECT_THROW(integer_field(op, "real", 0, 10), ProtocolError);
    EXPECT_THROW(integer_field(op, "text", 0, 10), ProtocolError);
    EXPECT_THROW(integer_field(op, "missing", 0, 10), ProtocolError);
    EXPECT_EQ(optional_integer_field(op, "missing", 0, 10), std::nullopt);
}

// A pair must be exactly two integers, each within the bounds. [0, 1] fails once the minimum is 1,
// and a missing pair gives nullopt.
TEST(Fields, PairsAreTwoIntegers) {
    const Json op =
        Json::parse(R"({"ok": [200, 100], "one": [1], "text": ["a", 1], "low": [0, 1]})");
    EXPECT_EQ(optional_pair_field(op, "ok", 0, 1000), (std::array{200, 100}));
    EXPECT_EQ(optional_pair_field(op, "missing", 0, 1000), std::nullopt);
    EXPECT_THROW(optional_pair_field(op, "one", 0, 1000), ProtocolError);
    EXPECT_THROW(optional_pair_field(op, "text", 0, 1000), ProtocolError);
    EXPECT_THROW(optional_pair_field(op, "low", 1, 1000), ProtocolError);
}

// {"i2": 5} gives an int16 5. 40000 is outside int16 and null has no shape at all, so both throw
// ProtocolError.
TEST(Fields, ValueOfTurnsBadShapesIntoProtocolErrors) {
    EXPECT_EQ(value_of(Json::parse(R"({"i2": 5})"), "value"), Variant(std::int16_t{5}));
    EXPECT_THROW(value_of(Json::parse(R"({"i2": 40000})"), "value"), ProtocolError);
    EXPECT_THROW(value_of(Json::parse("null"), "value"), ProtocolError);
}

struct MemberCase {
    const char* op;
    std::int32_t id;
};

void PrintTo(const MemberCase& c, std::ostream* out) {
    *out << c.op;
}

class MemberIdOf : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberIdOf, NamesAndIdsReachTheSameMember) {
    EXPECT_EQ(member_id_of(Json::parse(GetParam().op)), GetParam().id) << GetParam().op;
}

// Names match without regard to case, and the decimal id 1610809374 is 0x6003001E, so all three
// forms resolve to one member. A numeric id passes through as given.
INSTANTIATE_TEST_SUITE_P(Members, MemberIdOf,
                         ::testing::Values(MemberCase{R"({"name": "MP3Open"})", 0x6003001E},
                                           MemberCase{R"({"name": "mp3open"})", 0x6003001E},
                                           MemberCase{R"({"id": 1610809374})", 0x6003001E},
                                           MemberCase{R"({"name": "MP3SetPlayerPriority"})",
                                                      0x68030008},
                                           MemberCase{R"({"id": 1745027072})", 0x68030000},
                                           MemberCase{R"({"name": "MP3SetComment"})", 0x60030042}));

TEST(MemberIdOf, UnknownOrAmbiguousMembersAreProtocolErrors) {
    // Unknown names and ids, ReturnError, an empty object, name and id given together, and a name
    // or id of the wrong JSON type are all rejected.
    for (const char* bad :
         {R"({"name": "MP3Rewind"})", R"({"id": 5})", R"({"id": 1})", R"({"name": "ReturnError"})",
          R"({})", R"({"name": "MP3Open", "id": 1610809374})", R"({"name": 5})",
          R"({"id": "1610809374"})"}) {
        EXPECT_THROW(member_id_of(Json::parse(bad)), ProtocolError) << bad;
    }
}

// A missing via means dispatch, and only "dispatch" and "vtable" are accepted.
TEST(ViaOf, DispatchUnlessVtable) {
    EXPECT_EQ(via_of(Json::parse("{}")), Via::Dispatch);
    EXPECT_EQ(via_of(Json::parse(R"({"via": "dispatch"})")), Via::Dispatch);
    EXPECT_EQ(via_of(Json::parse(R"({"via": "vtable"})")), Via::Vtable);
    EXPECT_THROW(via_of(Json::parse(R"({"via": "idispatch"})")), ProtocolError);
}

}  // namespace
}  // namespace tunebrix::script
