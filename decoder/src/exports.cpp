// The exports: the flat functions on the default player, and sessions, each
// a player with a lock of its own. Every call on a player is serialised by its
// lock; the play thread never takes it, so that Stop and Close can wait for
// the thread there.
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#include "decoder/include/tunebrix/engine.h"
#include "decoder/src/player.h"
#include "engine/engine_calls.h"
#include "engine/engine_enums.h"

// Pairs a player with a lock of its own, so that calls on one session never wait for g_calls or
// for another session. SessionDestroy deletes it without taking the lock, so no call on the
// session may still be running then.
struct TunebrixSession {
    std::mutex calls;
    tunebrix::engine::Player player;
};

namespace {

// The engine's constants and the public header's values must agree, because the mode and the
// notices cross the boundary unchanged.
static_assert(tunebrix::kEndSameFile == TUNEBRIX_END_SAME_FILE);
static_assert(tunebrix::kNoticeEnded == TUNEBRIX_NOTICE_ENDED &&
              tunebrix::kNoticeStopped == TUNEBRIX_NOTICE_STOPPED &&
              tunebrix::kNoticeFailed == TUNEBRIX_NOTICE_FAILED &&
              tunebrix::kNoticeTrackChanged == TUNEBRIX_NOTICE_TRACK_CHANGED);

// Held for every flat call, init and deinit included, so that g_player is never created or reset
// while another call uses it.
std::mutex g_calls;
// Null until init and again after deinit.
std::unique_ptr<tunebrix::engine::Player> g_player;

// Each export has the type the list of calls gives it.
#define TUNEBRIX_CHECK_EXPORTS(name, parameters, arguments)                       \
    static_assert(std::is_same_v<decltype(&::name), std::int32_t(*) parameters>); \
    static_assert(                                                                \
        std::is_same_v<decltype(&::Session##name),                                \
                       tunebrix::engine_calls::WithSession<std::int32_t parameters>::type>);
// For each call in the list, the flat export must have exactly the listed type, and its Session
// variant the type WithSession makes of it. A mismatch fails to compile.
TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_CHECK_EXPORTS)
#undef TUNEBRIX_CHECK_EXPORTS
#define TUNEBRIX_CHECK_SESSION_EXPORTS(name, parameters, arguments) \
    static_assert(                                                  \
        std::is_same_v<decltype(&::Session##name),                  \
                       tunebrix::engine_calls::WithSession<std::int32_t parameters>::type>);
TUNEBRIX_ENGINE_SESSION_CALLS(TUNEBRIX_CHECK_SESSION_EXPORTS)
#undef TUNEBRIX_CHECK_SESSION_EXPORTS

constexpr int32_t kCommandWithoutPlayer = 0;
// Without a player, a command answers 0 and a query -1. A failure answers the same values below,
// so the caller cannot tell the two apart.
constexpr int32_t kQueryWithoutPlayer = -1;
constexpr int32_t kCommandFailed = 0;
constexpr int32_t kQueryFailed = -1;
// Play answers 0 for a started play and non-zero for a failed one.
constexpr int32_t kPlayFailed = 1;

// The one place where C++ failures (no memory, no thread) stop: no exception
// crosses into the C caller, each function answers its failure value instead.
template <typename Call>
int32_t guarded(int32_t failed, Call call) noexcept {
    // The lock is taken inside the try, so a failure to lock also ends in `failed`.
    try {
        std::lock_guard lock(g_calls);
        return call();
    } catch (...) {
        return failed;
    }
}

// Runs `call` on the player, or answers `no_player` without one.
template <typename Call>
int32_t with_player(int32_t no_player, int32_t failed, Call call) noexcept {
    // The player is tested under g_calls, so a deinit on another thread cannot reset it between
    // the test and the call.
    return guarded(failed, [&] { return g_player ? call(*g_player) : no_player; });
}

// Runs `call` on the session's player under its lock, or answers
// `no_player` for a null session.
template <typename Call>
int32_t on_session(TunebrixSession* session, int32_t no_player, int32_t failed,
                   Call call) noexcept {
    // A null session answers at once, without touching any lock.
    if (session == nullptr) return no_player;
    try {
        // Only this session's lock: flat calls and other sessions go on at the same time.
        std::lock_guard lock(session->calls);
        return call(session->player);
    } catch (...) {
        return failed;
    }
}

// Commands on a session answer 0 both for a null session and for a failure.
template <typename Call>
int32_t session_command(TunebrixSession* session, Call call) noexcept {
    return on_session(session, kCommandWithoutPlayer, kCommandFailed, call);
}

// Queries on a session answer -1 both for a null session and for a failure.
template <typename Call>
int32_t session_query(TunebrixSession* session, Call call) noexcept {
    return on_session(session, kQueryWithoutPlayer, kQueryFailed, call);
}

template <typename Call>
int32_t command(Call call) noexcept {
    return with_player(kCommandWithoutPlayer, kCommandFailed, call);
}

template <typename Call>
int32_t query(Call call) noexcept {
    return with_player(kQueryWithoutPlayer, kQueryFailed, call);
}

}  // namespace

extern "C" {

// Answers 1 when it creates the player, and 0 when one exists already or the creation throws.
int32_t init(void) {
    return guarded(kCommandFailed, [] {
        if (g_player) return 0;
        g_player = std::make_unique<tunebrix::engine::Player>();
        return 1;
    });
}

// Answers 1 when it destroys the player and 0 when there is none. Any wait for the play thread
// during destruction holds g_calls, which the thread never takes.
int32_t deinit(void) {
    return guarded(kCommandFailed, [] {
        if (!g_player) return 0;
        g_player.reset();
        return 1;
    });
}

int32_t Open(const char* path, int16_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
             int32_t) {
    return command([&](auto& p) { return p.open(path); });
}

// A failure answers 1, because 0 means a started play.
int32_t Play(int32_t start_ms, int32_t stop_ms, int16_t* end_flag) {
    return with_player(kCommandWithoutPlayer, kPlayFailed,
                       [&](auto& p) { return p.play(start_ms, stop_ms, end_flag); });
}

int32_t Stop(void) {
    return command([](auto& p) { return p.stop(); });
}

int32_t Pause(int32_t resume) {
    return command([&](auto& p) { return p.pause(resume); });
}

int32_t Close(void) {
    return command([](auto& p) { return p.close(); });
}

int32_t Seek(int32_t position_ms) {
    return command([&](auto& p) { return p.seek(position_ms); });
}

int32_t Seekable(void) {
    return query([](auto& p) { return p.seekable(); });
}

int32_t GetLength(void) {
    return query([](auto& p) { return p.length(); });
}

int32_t GetCurrentPos(void) {
    return query([](auto& p) { return p.current_position(); });
}

int32_t GetFrequency(void) {
    return query([](auto& p) { return p.frequency(); });
}

int32_t GetBitrate(void) {
    return query([](auto& p) { return p.bitrate(); });
}

int32_t GetLayer(void) {
    return query([](auto& p) { return p.layer(); });
}

int32_t GetStereoMode(void) {
    return query([](auto& p) { return p.stereo_mode(); });
}

// The mode has its own answer, kNoPlayer, both without a player and on failure.
int32_t GetPlayerMode(void) {
    return with_player(tunebrix::kNoPlayer, tunebrix::kNoPlayer, [](auto& p) { return p.mode(); });
}

int32_t GetEndError(void) {
    return query([](auto& p) { return p.end_error(); });
}

int32_t SetPriority(int32_t windows_thread_priority) {
    return command([&](auto& p) { return p.set_priority(windows_thread_priority); });
}

int32_t SetOutputDevice(int32_t device, const char* path) {
    return command([&](auto& p) { return p.set_output_device(device, path); });
}

// Answers null instead of throwing when the allocation or the player's construction fails.
TunebrixSession* SessionCreate(void) {
    try {
        return new TunebrixSession;
    } catch (...) {
        return nullptr;
    }
}

void SessionDestroy(TunebrixSession* session) {
    delete session;
}

int32_t SessionOpen(TunebrixSession* session, const char* path) {
    return session_command(session, [&](auto& p) { return p.open(path); });
}

int32_t SessionPlay(TunebrixSession* session, int32_t start_ms, int32_t stop_ms,
                    int16_t* end_flag) {
    // As with Play, a failure answers 1, because 0 means started.
    return on_session(session, kCommandWithoutPlayer, kPlayFailed,
                      [&](auto& p) { return p.play(start_ms, stop_ms, end_flag); });
}

int32_t SessionStop(TunebrixSession* session) {
    return session_command(session, [](auto& p) { return p.stop(); });
}

int32_t SessionPause(TunebrixSession* session, int32_t resume) {
    return session_command(session, [&](auto& p) { return p.pause(resume); });
}

int32_t SessionClose(TunebrixSession* session) {
    return session_command(session, [](auto& p) { return p.close(); });
}

int32_t SessionSeek(TunebrixSession* session, int32_t position_ms) {
    return session_command(session, [&](auto& p) { return p.seek(position_ms); });
}

int32_t SessionSeekable(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.seekable(); });
}

int32_t SessionGetLength(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.length(); });
}

int32_t SessionGetCurrentPos(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.current_position(); });
}

int32_t SessionGetFrequency(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.frequency(); });
}

int32_t SessionGetBitrate(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.bitrate(); });
}

int32_t SessionGetLayer(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.layer(); });
}

int32_t SessionGetStereoMode(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.stereo_mode(); });
}

int32_t SessionGetPlayerMode(TunebrixSession* session) {
    // As with GetPlayerMode, kNoPlayer serves both for a null session and for a failure.
    return on_session(session, tunebrix::kNoPlayer, tunebrix::kNoPlayer,
                      [](auto& p) { return p.mode(); });
}

int32_t SessionGetEndError(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.end_error(); });
}

int32_t SessionSetPriority(TunebrixSession* session, int32_t windows_thread_priority) {
    return session_command(session,
                           [&](auto& p) { return p.set_priority(windows_thread_priority); });
}

int32_t SessionSetOutputDevice(TunebrixSession* session, int32_t device, const char* path) {
    return session_command(session, [&](auto& p) { return p.set_output_device(device, path); });
}

// Notices and queueing are exported only for sessions; the flat player has no call for them.
int32_t SessionEndNotice(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.end_notice(); });
}

int32_t SessionTakeNotice(TunebrixSession* session) {
    return session_query(session, [](auto& p) { return p.take_notice(); });
}

int32_t SessionQueue(TunebrixSession* session, const char* path) {
    return session_command(session, [&](auto& p) { return p.queue(path); });
}

}  // extern "C"
