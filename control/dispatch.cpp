/*
 * Connects the type library's rows to the C++ player interface for both late and early binding.
 * Each 1-based slot is bound at compile time to one PlayerInterface member. bind() checks that
 * member's result, parameter count, parameter types and by-reference flags against its row, and
 * the table must list slots 1, 2, 3 and so on in order, so that slot minus one indexes it.
 * invoke() resolves a member id and call kind to a row, restores the declared argument order and
 * hands over to the row's invoker. The invoker converts each variant, calls the member and writes
 * by-reference values back. call_slot() skips the id lookup.
 */
#include "control/dispatch.h"

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "tunebrix/automation_error.h"

namespace tunebrix::dispatch {

namespace {

using typelib::Type;

// ---- what each C++ type is in the type library, and how a variant becomes it

template <typename T>
constexpr bool type_matches(Type type) {
    if constexpr (std::is_same_v<T, std::int16_t>) return type == Type::I2;
    // Priority and output-device parameters have their own row types but travel as 32-bit
    // integers, so all three row types accept std::int32_t.
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return type == Type::I4 || type == Type::SPriority || type == Type::SOutput;
    }
    if constexpr (std::is_same_v<T, WideString>) return type == Type::Bstr;
    if constexpr (std::is_same_v<T, VariantBool>) return type == Type::Bool;
    if constexpr (std::is_same_v<T, Date>) return type == Type::Date;
    if constexpr (std::is_same_v<T, CollectionRef>) return type == Type::Collection;
    if constexpr (std::is_void_v<T>) return type == Type::None;
    // Any other C++ type matches no row, so a member that uses one fails the check in bind() and
    // stops the build.
    return false;
}

template <typename T>
T convert(const Variant& value) {
    if constexpr (std::is_same_v<T, std::int16_t>) return value.to_i2();
    if constexpr (std::is_same_v<T, std::int32_t>) return value.to_i4();
    if constexpr (std::is_same_v<T, WideString>) return value.to_bstr();
    if constexpr (std::is_same_v<T, VariantBool>) return value.to_bool();
    if constexpr (std::is_same_v<T, Date>) return value.to_date();
}

template <typename A>
constexpr bool is_by_ref =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// Runs only at compile time, so a mismatch breaks the build rather than a call. The fold walks the
// parameters left to right with i. It compares each decayed type to params[i] and requires a
// non-const lvalue reference exactly where the row sets by_ref. Once ok is false, the && skips the
// remaining checks.
template <typename R, typename... A>
consteval bool signature_matches(R (PlayerInterface::*)(A...), const typelib::Member& member) {
    if (static_cast<int>(sizeof...(A)) != member.param_count) return false;
    if (!type_matches<R>(member.result)) return false;
    std::size_t i = 0;
    bool ok = true;
    ((ok = ok && type_matches<std::decay_t<A>>(member.params[i].type) &&
           is_by_ref<A> == member.params[i].by_ref,
      ++i),
     ...);
    return ok;
}

// ---- calling one member with arguments in declared order

template <typename R, typename... A, std::size_t... I>
Variant call(PlayerInterface& target, R (PlayerInterface::*fn)(A...), const typelib::Member& member,
             std::span<Variant* const> args, std::index_sequence<I...>) {
    // Picks each argument. A supplied, non-empty variant is converted, and the conversion may
    // throw. A supplied empty variant, or an absent optional one, becomes a default-constructed
    // value such as 0 or an empty string. An absent required one throws ArgumentNotOptional.
    [[maybe_unused]] auto argument = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
        using T = std::decay_t<std::tuple_element_t<N, std::tuple<A...>>>;
        if (N < args.size() && !args[N]->is_empty()) return convert<T>(*args[N]);
        if (N < args.size() || member.params[N].optional) return T{};
        throw AutomationError(AutomationCode::ArgumentNotOptional);
    };
    // Brace initialization evaluates the lambdas left to right, so the first bad argument in
    // declared order is the one reported. The tuple holds the values that the member changes
    // through its reference parameters.
    std::tuple<std::decay_t<A>...> values{argument(std::integral_constant<std::size_t, I>{})...};
    Variant result;
    if constexpr (std::is_void_v<R>) {
        (target.*fn)(std::get<I>(values)...);
    } else {
        result = Variant((target.*fn)(std::get<I>(values)...));
    }
    (void)args;
    ((is_by_ref<A> && I < args.size() ? (*args[I] = Variant(std::get<I>(values)), 0) : 0), ...);
    return result;
}

using Invoker = Variant (*)(PlayerInterface&, const typelib::Member&, std::span<Variant* const>);
using VtableIndex = std::ptrdiff_t (*)();

// One entry of kBindings: the type-library slot, a stateless invoker compiled for the member's C++
// signature, and a function that gives the member's vtable index.
struct Binding {
    int slot;
    Invoker invoke;
    VtableIndex vtable_index;
};

template <int Slot, auto Fn>
consteval Binding bind() {
    static_assert(signature_matches(Fn, typelib::player_members()[Slot - 1]),
                  "the C++ member does not match its row of the type library");
    return Binding{
        Slot,
        [](PlayerInterface& target, const typelib::Member& member, std::span<Variant* const> args) {
            // The index sequence length is the row's param_count, which the static_assert above
            // has already tied to the member's parameter count.
            return call(target, Fn, member, args, std::make_index_sequence<[] {
                            return typelib::player_members()[Slot - 1].param_count;
                        }()>{});
        },
        [] {
            // A pointer to a virtual member holds 1 + the byte offset of its
            // vtable entry (Itanium C++ ABI).
            auto fn = Fn;
            // Example on a 64-bit build: the third vtable entry sits at byte offset 16, so raw is
            // 17 and the index is (17 - 1) / 8 = 2.
            std::uintptr_t raw = 0;
            std::memcpy(&raw, &fn, sizeof raw);
            return static_cast<std::ptrdiff_t>((raw - 1) / sizeof(void*));
        }};
}

using P = PlayerInterface;
constexpr std::array kBindings = {
    bind<1, &P::MP3Open>(),
    bind<2, &P::MP3Pause>(),
    bind<3, &P::MP3Stop>(),
    bind<4, &P::MP3Seek>(),
    bind<5, &P::MP3Play>(),
    bind<6, &P::MP3Close>(),
    bind<7, &P::get_MP3GetFrequency>(),
    bind<8, &P::get_MP3GetBitrate>(),
    bind<9, &P::get_MP3GetPlayerMode>(),
    bind<10, &P::get_MP3GetLayer>(),
    bind<11, &P::get_MP3GetCurrentPos>(),
    bind<12, &P::get_MP3GetLength>(),
    bind<13, &P::get_MP3GetTimeLength>(),
    bind<14, &P::get_MP3GetTimePosition>(),
    bind<15, &P::get_MP3GetSliderPosition>(),
    bind<16, &P::get_MP3Seekable>(),
    bind<17, &P::get_MP3GetStereoMode>(),
    bind<18, &P::get_MP3GetStereoModeLong>(),
    bind<19, &P::ShowAboutBox>(),
    bind<20, &P::get_MP3Title>(),
    bind<21, &P::get_MP3Interpret>(),
    bind<22, &P::get_MP3Album>(),
    bind<23, &P::get_MP3Year>(),
    bind<24, &P::put_MP3OutputPath>(),
    bind<25, &P::get_MP3Comment>(),
    bind<26, &P::get_MP3IsSpeakerControlAvailable>(),
    bind<27, &P::get_MP3IsPeakmeterAvailable>(),
    bind<28, &P::get_MP3HasTaggedInfo>(),
    bind<29, &P::get_MP3SetPlayerPriority>(),
    bind<30, &P::put_MP3SetPlayerPriority>(),
    bind<31, &P::get_MP3SetOutputDevice>(),
    bind<32, &P::put_MP3SetOutputDevice>(),
    bind<33, &P::get_MP3PlayStartPosition>(),
    bind<34, &P::put_MP3PlayStartPosition>(),
    bind<35, &P::get_MP3PlayStopPosition>(),
    bind<36, &P::put_MP3PlayStopPosition>(),
    bind<37, &P::get_MP3PlayStartPositionTime>(),
    bind<38, &P::put_MP3PlayStartPositionTime>(),
    bind<39, &P::get_MP3PlayStopPositionTime>(),
    bind<40, &P::put_MP3PlayStopPositionTime>(),
    bind<41, &P::get_MP3PlayLong>(),
    bind<42, &P::put_MP3PlayLong>(),
    bind<43, &P::MP3SetWaveVolume>(),
    bind<44, &P::MP3SetSpeakerVolume>(),
    bind<45, &P::MP3GetVolume>(),
    bind<46, &P::MP3CancelSearch>(),
    bind<47, &P::MP3GetAllFiles>(),
    bind<48, &P::get_MP3GetWaveVolumeLeft>(),
    bind<49, &P::get_MP3GetWaveVolumeRight>(),
    bind<50, &P::MP3GetSpeakerVolume>(),
    bind<51, &P::MP3DeleteAllTags>(),
    bind<52, &P::MP3SetTitle>(),
    bind<53, &P::MP3SetInterpret>(),
    bind<54, &P::MP3SetAlbum>(),
    bind<55, &P::MP3SetYear>(),
    bind<56, &P::MP3SetComment>(),
};
// Together with the next check, this makes kBindings[slot - 1] the binding of that slot for every
// row of the type library.
static_assert(kBindings.size() == typelib::player_members().size());
static_assert([] {
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
        if (kBindings[i].slot != static_cast<int>(i) + 1) return false;
    }
    return true;
}());

// A method call falls back to a property get of the same id. A property get falls back to a method
// only when the method takes no parameters. A put matches put rows only.
const typelib::Member* resolve(std::int32_t id, InvokeKind kind) {
    using typelib::Kind;
    switch (kind) {
        case InvokeKind::Method:
            if (auto* m = typelib::find_member(id, Kind::Method)) return m;
            return typelib::find_member(id, Kind::PropGet);
        case InvokeKind::PropertyGet:
            if (auto* m = typelib::find_member(id, Kind::PropGet)) return m;
            if (auto* m = typelib::find_member(id, Kind::Method); m && m->param_count == 0)
                return m;
            return nullptr;
        case InvokeKind::PropertyPut:
            return typelib::find_member(id, Kind::PropPut);
    }
    return nullptr;
}

}  // namespace

std::int32_t id_of_name(std::string_view name) {
    const std::int32_t id = typelib::id_of_name(name);
    // 0 is the type library's answer for an unknown name.
    if (id == 0) throw AutomationError(AutomationCode::ObjectDoesNotSupport);
    return id;
}

Variant invoke(PlayerInterface& target, std::int32_t id, InvokeKind kind,
               std::span<Variant* const> reversed_args) {
    const typelib::Member* member = resolve(id, kind);
    if (member == nullptr) throw AutomationError(AutomationCode::ObjectDoesNotSupport);
    // Fewer arguments than declared are allowed; the trailing ones go to the optional check in
    // call(). More than declared fails here.
    if (reversed_args.size() > static_cast<std::size_t>(member->param_count)) {
        throw AutomationError(AutomationCode::WrongArgumentCount);
    }
    std::array<Variant*, 2> in_order{};
    // Automation passes the last argument first. For MP3SetWaveVolume(left, right), reversed_args
    // is {right, left}. The loop then gives in_order[0] = reversed_args[1] = left and in_order[1]
    // = right.
    for (std::size_t i = 0; i < reversed_args.size(); ++i) {
        in_order[i] = reversed_args[reversed_args.size() - 1 - i];
    }
    const Binding& binding = kBindings[static_cast<std::size_t>(member->slot - 1)];
    return binding.invoke(target, *member,
                          std::span<Variant* const>(in_order.data(), reversed_args.size()));
}

// Arguments already come in declared order here, so nothing is reversed. The slot comes from the
// host rather than from resolve(), so it is range-checked before it indexes the table.
Variant call_slot(PlayerInterface& target, int slot, std::span<Variant* const> args) {
    if (slot < 1 || slot > static_cast<int>(kBindings.size())) {
        throw AutomationError(AutomationCode::ObjectDoesNotSupport);
    }
    const typelib::Member& member = typelib::player_members()[static_cast<std::size_t>(slot - 1)];
    if (args.size() > static_cast<std::size_t>(member.param_count)) {
        throw AutomationError(AutomationCode::WrongArgumentCount);
    }
    return kBindings[static_cast<std::size_t>(slot - 1)].invoke(target, member, args);
}

std::ptrdiff_t vtable_index_of_slot(int slot) {
    // at() throws std::out_of_range for a slot outside 1 to the table size.
    return kBindings.at(static_cast<std::size_t>(slot - 1)).vtable_index();
}

}  // namespace tunebrix::dispatch
