// Every call a player of the engine answers, listed once. The engine library
// exports each as a flat function on its default player (`Play`) and as a
// session function taking the session first (`SessionPlay`); the control's
// EngineApi, the binding to the library and the export checks are all made
// from this list, and the library's declarations are checked against it at
// compile time.
//
// X(name, parameters, arguments): every call answers a 32-bit integer.
// Opening a file is not listed: the flat Open takes eight numbers that no
// caller uses, the session form only the path.
#pragma once

#include <cstdint>
#include <tuple>

#define TUNEBRIX_ENGINE_PLAYER_CALLS(X)                                             \
    X(Play, (std::int32_t start_ms, std::int32_t stop_ms, std::int16_t * end_flag), \
      (start_ms, stop_ms, end_flag))                                                \
    X(Stop, (), ())                                                                 \
    X(Pause, (std::int32_t resume), (resume))                                       \
    X(Close, (), ())                                                                \
    X(Seek, (std::int32_t position_ms), (position_ms))                              \
    X(Seekable, (), ())                                                             \
    X(GetLength, (), ())                                                            \
    X(GetCurrentPos, (), ())                                                        \
    X(GetFrequency, (), ())                                                         \
    X(GetBitrate, (), ())                                                           \
    X(GetLayer, (), ())                                                             \
    X(GetStereoMode, (), ())                                                        \
    X(GetPlayerMode, (), ())                                                        \
    X(GetEndError, (), ())                                                          \
    X(SetPriority, (std::int32_t windows_priority), (windows_priority))             \
    X(SetOutputDevice, (std::int32_t device, const char* path), (device, path))

// The calls only a session answers (SessionEndNotice, ...), with no flat form.
#define TUNEBRIX_ENGINE_SESSION_CALLS(X) \
    X(EndNotice, (), ())                 \
    X(TakeNotice, (), ())                \
    X(Queue, (const char* path), (path))

struct TunebrixSession;

namespace tunebrix::engine_calls {

// The session form of a flat function type: the session comes first.
template <class Flat>
struct WithSession;
template <class Result, class... Args>
struct WithSession<Result(Args...)> {
    using type = Result (*)(TunebrixSession*, Args...);
};

// Calls the session form `fn` with `session` and the flat arguments.
template <class Fn, class... Args>
std::int32_t call_on(Fn fn, TunebrixSession* session, std::tuple<Args...> args) {
    return std::apply([&](auto... a) { return fn(session, a...); }, args);
}

}  // namespace tunebrix::engine_calls
