// The host's calls through both paths against a fake control that records
// what reaches it and rewrites its by-reference arguments.
#include "hosts/script/member_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tunebrix/automation_error.h"

namespace tunebrix::script {
namespace {

// Expands to an override of the given signature that records a test failure and throws. Because
// unexpected is [[noreturn]], the value-returning overrides need no return statement.
#define UNEXPECTED(signature)   \
    signature override {        \
        unexpected(#signature); \
    }

// Records each member's name in calls and each argument as it arrived in received, in call order.
// It then rewrites by-reference arguments so tests can see whether the changes come back to the
// host.
class FakePlayer final : public PlayerInterface {
  public:
    std::vector<std::string> calls;
    std::vector<Variant> received;
    // Backs both MP3PlayStopPosition accessors, so a put followed by a get through either path
    // shows whether both paths reach the same member.
    std::int32_t stop_position = 0;

    // ---- the members the tests use
    std::int16_t get_MP3GetPlayerMode() override {
        record("get_MP3GetPlayerMode", {});
        // A fixed result, so a test can check the value that comes back through each path.
        return 3;
    }
    std::int32_t get_MP3PlayStopPosition() override {
        record("get_MP3PlayStopPosition", {});
        return stop_position;
    }
    void put_MP3PlayStopPosition(std::int32_t value) override {
        record("put_MP3PlayStopPosition", {Variant(value)});
        stop_position = value;
    }
    void put_MP3OutputPath(WideString path) override {
        record("put_MP3OutputPath", {Variant(path)});
    }
    void MP3SetWaveVolume(std::int16_t& left, std::int16_t& right) override {
        // Records before clamping, so received holds what the host sent while the arguments come
        // back changed: 250 returns as 100, 40 stays 40.
        record("MP3SetWaveVolume", {Variant(left), Variant(right)});
        left = std::min<std::int16_t>(left, 100);
        right = std::min<std::int16_t>(right, 100);
    }
    CollectionRef MP3GetAllFiles(WideString& startDirectory) override {
        record("MP3GetAllFiles", {Variant(startDirectory)});
        // An empty directory stays empty; any other directory gains a trailing backslash, so
        // "C:\music" comes back as "C:\music\". The single item is that prefix followed by
        // "a.mp3".
        if (!startDirectory.empty()) startDirectory += u"\\";
        CollectionRef found = Collection::make();
        found->Add(Variant(startDirectory + u"a.mp3"));
        return found;
    }
    void MP3SetTitle(WideString& mp3File, WideString& title) override {
        record("MP3SetTitle", {Variant(mp3File), Variant(title)});
        // Cuts the title to 30 characters: "A title longer than thirty characters" comes back as
        // "A title longer than thirty cha".
        title.resize(std::min<std::size_t>(title.size(), 30));
    }

    // ---- everything else fails the test
    UNEXPECTED(void MP3Open(WideString&))
    UNEXPECTED(void MP3Pause())
    UNEXPECTED(void MP3Stop())
    UNEXPECTED(void MP3Seek(std::int32_t&))
    UNEXPECTED(void MP3Play())
    UNEXPECTED(void MP3Close())
    UNEXPECTED(std::int32_t get_MP3GetFrequency())
    UNEXPECTED(std::int32_t get_MP3GetBitrate())
    UNEXPECTED(std::int16_t get_MP3GetLayer())
    UNEXPECTED(std::int32_t get_MP3GetCurrentPos())
    UNEXPECTED(std::int32_t get_MP3GetLength())
    UNEXPECTED(Date get_MP3GetTimeLength())
    UNEXPECTED(Date get_MP3GetTimePosition())
    UNEXPECTED(std::int32_t get_MP3GetSliderPosition())
    UNEXPECTED(VariantBool get_MP3Seekable())
    UNEXPECTED(WideString get_MP3GetStereoMode())
    UNEXPECTED(std::int32_t get_MP3GetStereoModeLong())
    UNEXPECTED(void ShowAboutBox())
    UNEXPECTED(WideString get_MP3Title())
    UNEXPECTED(WideString get_MP3Interpret())
    UNEXPECTED(WideString get_MP3Album())
    UNEXPECTED(WideString get_MP3Year())
    UNEXPECTED(WideString get_MP3Comment())
    UNEXPECTED(VariantBool get_MP3IsSpeakerControlAvailable())
    UNEXPECTED(VariantBool get_MP3IsPeakmeterAvailable())
    UNEXPECTED(VariantBool get_MP3HasTaggedInfo())
    UNEXPECTED(std::int32_t get_MP3SetPlayerPriority())
    UNEXPECTED(void put_MP3SetPlayerPriority(std::int32_t))
    UNEXPECTED(std::int32_t get_MP3SetOutputDevice())
    UNEXPECTED(void put_MP3SetOutputDevice(std::int32_t))
    UNEXPECTED(std::int32_t get_MP3PlayStartPosition())
    UNEXPECTED(void put_MP3PlayStartPosition(std::int32_t))
    UNEXPECTED(Date get_MP3PlayStartPositionTime())
    UNEXPECTED(void put_MP3PlayStartPositionTime(Date))
    UNEXPECTED(Date get_MP3PlayStopPositionTime())
    UNEXPECTED(void put_MP3PlayStopPositionTime(Date))
    UNEXPECTED(VariantBool get_MP3PlayLong())
    UNEXPECTED(void put_MP3PlayLong(VariantBool))
    UNEXPECTED(void MP3SetSpeakerVolume(std::int32_t&))
    UNEXPECTED(std::int32_t MP3GetVolume())
    UNEXPECTED(void MP3CancelSearch())
    UNEXPECTED(std::int32_t get_MP3GetWaveVolumeLeft())
    UNEXPECTED(std::int32_t get_MP3GetWaveVolumeRight())
    UNEXPECTED(std::int16_t MP3GetSpeakerVolume())
    UNEXPECTED(void MP3DeleteAllTags(WideString&))
    UNEXPECTED(void MP3SetInterpret(WideString&, WideString&))
    UNEXPECTED(void MP3SetAlbum(WideString&, WideString&))
    UNEXPECTED(void MP3SetYear(WideString&, WideString&))
    UNEXPECTED(void MP3SetComment(WideString&, WideString&))

  private:
    // Takes the arguments by value and moves each one into received, after the member's name is
    // appended to calls.
    void record(std::string name, std::vector<Variant> args) {
        calls.push_back(std::move(name));
        for (Variant& a : args) received.push_back(std::move(a));
    }
    [[noreturn]] void unexpected(const char* member) {
        ADD_FAILURE() << "unexpected call: " << member;
        // ADD_FAILURE marks the test failed even if a caller catches the logic_error thrown here.
        throw std::logic_error(member);
    }
};

#undef UNEXPECTED

// Resolves a member's name to its numeric id through typelib.
std::int32_t id_of(std::string_view name) {
    return typelib::id_of_name(name);
}

// Runs the call and returns the code of the AutomationError it throws; other exception types are
// not caught here. If the call returns normally, a failure is recorded and InvalidProcedureCall is
// returned only so the function has a value to give back.
AutomationCode code_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.code();
    }
    ADD_FAILURE() << "no Automation error";
    return AutomationCode::InvalidProcedureCall;
}

using dispatch::InvokeKind;

}  // namespace

// Lets gtest print a Via parameter as "dispatch" or "vtable" in failure messages.
void PrintTo(Via via, std::ostream* out) {
    *out << (via == Via::Dispatch ? "dispatch" : "vtable");
}

namespace {

// Runs each test once per Via. call resolves the name to an id, defaults the kind to Method, and
// passes the caller's vector so by-reference results land back in it.
class BothPaths : public ::testing::TestWithParam<Via> {
  protected:
    FakePlayer player;
    Variant call(std::string_view name, std::vector<Variant>& args,
                 InvokeKind kind = InvokeKind::Method) {
        return call_member(player, id_of(name), kind, GetParam(), args);
    }
};

TEST_P(BothPaths, ByReferenceArgumentsComeBackInTheHostsVariablesInOrder) {
    std::vector<Variant> args{Variant(std::int16_t{250}), Variant(std::int16_t{40})};
    call("MP3SetWaveVolume", args);
    EXPECT_EQ(player.calls, std::vector<std::string>{"MP3SetWaveVolume"});
    EXPECT_EQ(player.received,
              (std::vector<Variant>{Variant(std::int16_t{250}), Variant(std::int16_t{40})}));
    // Only the first value changes, clamped to 100, and both come back as int16 in their original
    // order.
    EXPECT_EQ(args, (std::vector<Variant>{Variant(std::int16_t{100}), Variant(std::int16_t{40})}));
}

// An int32 7 and a double 2.5 are turned into the parameter's int16 before the member sees them.
// The host's vector then holds those int16 values, not what it sent.
TEST_P(BothPaths, ArgumentTakesTheParametersTypeOnTheWayBack) {
    std::vector<Variant> args{Variant(std::int32_t{7}), Variant(2.5)};
    call("MP3SetWaveVolume", args);
    // 2.5 rounds to the even 2 on the way in.
    EXPECT_EQ(player.received,
              (std::vector<Variant>{Variant(std::int16_t{7}), Variant(std::int16_t{2})}));
    EXPECT_EQ(args, (std::vector<Variant>{Variant(std::int16_t{7}), Variant(std::int16_t{2})}));
}

// With no arguments, the optional startDirectory reaches the member as an empty string, and
// nothing is added to the host's vector. Item(1) returns the first and only item added.
TEST_P(BothPaths, OmittedOptionalArgumentIsTheEmptyStringAndHasNoVariable) {
    std::vector<Variant> none;
    const Variant result = call("MP3GetAllFiles", none);
    EXPECT_EQ(player.received, std::vector<Variant>{Variant(u"")});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(result.to_collection()->Item(1), Variant(u"a.mp3"));

    // Given a directory, the member's rewrite (a trailing backslash) does come back in the host's
    // vector.
    std::vector<Variant> dir{Variant(u"C:\\music")};
    call("MP3GetAllFiles", dir);
    EXPECT_EQ(dir, std::vector<Variant>{Variant(u"C:\\music\\")});
}

// 40000 is outside int16 and gives Overflow. The string "loud" gives TypeMismatch. One argument
// where two are required gives ArgumentNotOptional, and three gives WrongArgumentCount. None of
// these reach the member.
TEST_P(BothPaths, ArgumentErrorsStopBeforeTheMember) {
    std::vector<Variant> too_big{Variant(std::int32_t{40000}), Variant(std::int16_t{1})};
    EXPECT_EQ(code_of([&] { call("MP3SetWaveVolume", too_big); }), AutomationCode::Overflow);
    std::vector<Variant> text{Variant(u"loud"), Variant(std::int16_t{1})};
    EXPECT_EQ(code_of([&] { call("MP3SetWaveVolume", text); }), AutomationCode::TypeMismatch);
    std::vector<Variant> one{Variant(u"a.mp3")};
    EXPECT_EQ(code_of([&] { call("MP3SetTitle", one); }), AutomationCode::ArgumentNotOptional);
    std::vector<Variant> three{Variant(u"a"), Variant(u"b"), Variant(u"c")};
    EXPECT_EQ(code_of([&] { call("MP3SetTitle", three); }), AutomationCode::WrongArgumentCount);
    EXPECT_TRUE(player.calls.empty());
    // A failed call leaves the host's variables as they were.
    EXPECT_EQ(too_big[0], Variant(std::int32_t{40000}));
}

// MP3OutputPath has only a put: a get fails with ObjectDoesNotSupport, while a put passes the
// empty string through unchanged.
TEST_P(BothPaths, WriteOnlyPropertyHasNoGet) {
    std::vector<Variant> none;
    EXPECT_EQ(code_of([&] { call("MP3OutputPath", none, InvokeKind::PropertyGet); }),
              AutomationCode::ObjectDoesNotSupport);
    std::vector<Variant> path{Variant(u"")};
    call("MP3OutputPath", path, InvokeKind::PropertyPut);
    EXPECT_EQ(player.received, std::vector<Variant>{Variant(u"")});
}

// Putting a read-only property is refused before the member is reached, so calls stays empty.
TEST_P(BothPaths, ReadOnlyPropertyHasNoPut) {
    std::vector<Variant> value{Variant(std::int32_t{1})};
    EXPECT_EQ(code_of([&] { call("MP3GetPlayerMode", value, InvokeKind::PropertyPut); }),
              AutomationCode::ObjectDoesNotSupport);
    EXPECT_TRUE(player.calls.empty());
}

// The name generator gives the instantiated tests readable Dispatch and Vtable suffixes.
INSTANTIATE_TEST_SUITE_P(Via, BothPaths, ::testing::Values(Via::Dispatch, Via::Vtable),
                         [](const auto& info) {
                             return info.param == Via::Dispatch ? "Dispatch" : "Vtable";
                         });

// A put through one path and a get through the other reach the same accessor pair, and
// stop_position carries 600, then 700, across them.
TEST(Paths, PutThroughOneAndGetThroughTheOtherShareTheMember) {
    FakePlayer player;
    const std::int32_t id = id_of("MP3PlayStopPosition");
    std::vector<Variant> value{Variant(std::int32_t{600})};
    call_member(player, id, InvokeKind::PropertyPut, Via::Dispatch, value);
    std::vector<Variant> none;
    EXPECT_EQ(call_member(player, id, InvokeKind::PropertyGet, Via::Vtable, none),
              Variant(std::int32_t{600}));
    value = {Variant(std::int32_t{700})};
    call_member(player, id, InvokeKind::PropertyPut, Via::Vtable, value);
    EXPECT_EQ(call_member(player, id, InvokeKind::PropertyGet, Via::Dispatch, none),
              Variant(std::int32_t{700}));
    EXPECT_EQ(player.calls,
              (std::vector<std::string>{"put_MP3PlayStopPosition", "get_MP3PlayStopPosition",
                                        "put_MP3PlayStopPosition", "get_MP3PlayStopPosition"}));
}

// Invoking a property get as a method works through Dispatch and returns the int16 3, but Vtable
// refuses it with ObjectDoesNotSupport.
TEST(Paths, CallOfAPropertyGetIsLateBoundOnly) {
    FakePlayer player;
    std::vector<Variant> none;
    EXPECT_EQ(
        call_member(player, id_of("MP3GetPlayerMode"), InvokeKind::Method, Via::Dispatch, none),
        Variant(std::int16_t{3}));
    EXPECT_EQ(code_of([&] {
                  call_member(player, id_of("MP3GetPlayerMode"), InvokeKind::Method, Via::Vtable,
                              none);
              }),
              AutomationCode::ObjectDoesNotSupport);
}

// Whatever order Dispatch uses internally, the host's vector and what the member receives are both
// in declaration order.
TEST(Paths, DispatchTakesItsArgumentsLastFirst) {
    // Seen from the control: the file first, the title second, whichever
    // path the call took.
    for (Via via : {Via::Dispatch, Via::Vtable}) {
        FakePlayer player;
        std::vector<Variant> args{Variant(u"C:\\a.mp3"),
                                  Variant(u"A title longer than thirty characters")};
        call_member(player, id_of("MP3SetTitle"), InvokeKind::Method, via, args);
        EXPECT_EQ(player.received,
                  (std::vector<Variant>{Variant(u"C:\\a.mp3"),
                                        Variant(u"A title longer than thirty characters")}));
        // Only the title, the second argument, is rewritten, and it comes back cut to 30
        // characters in its own slot.
        EXPECT_EQ(args[1], Variant(u"A title longer than thirty cha"));
    }
}

}  // namespace
}  // namespace tunebrix::script
