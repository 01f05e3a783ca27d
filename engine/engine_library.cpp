/*
 * Loads the engine library on the first lookup of one of its functions and holds one session of
 * it. Process-wide facts about loading (the last problem and the path that loaded) sit in
 * function-local statics behind one mutex. Every call, init and deinit included, goes through
 * symbol. So a library that cannot be stat'ed, fails the check, or cannot be mapped throws
 * AutomationError from whichever call comes first. The macro at the end defines each listed call
 * as a lookup of "Session" plus its name, with session_ passed first.
 */
#include "engine/engine_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "tunebrix/automation_error.h"

namespace tunebrix {

namespace {

using Create = TunebrixSession* (*)();
using Destroy = void (*)(TunebrixSession*);
using SessionOpen = std::int32_t (*)(TunebrixSession*, const char*);

// Players made on several threads load at the same time.
std::mutex& load_facts_mutex() {
    // Function-local statics, so each is built once on first use, whichever thread gets there
    // first.
    static std::mutex mutex;
    return mutex;
}

std::optional<EngineLoadProblem>& last_problem() {
    static std::optional<EngineLoadProblem> problem;
    return problem;
}

std::optional<std::string>& loaded_path() {
    static std::optional<std::string> path;
    return path;
}

// Notes the problem for the hosts, then throws; it never returns.
[[noreturn]] void refuse(const std::string& file, std::string reason, AutomationCode code) {
    NoteEngineLoadProblem({file, std::move(reason)});
    throw AutomationError(code);
}

}  // namespace

std::optional<EngineLoadProblem> LastEngineLoadProblem() {
    std::lock_guard lock(load_facts_mutex());
    return last_problem();
}

void NoteEngineLoadProblem(EngineLoadProblem problem) {
    std::lock_guard lock(load_facts_mutex());
    last_problem() = std::move(problem);
}

std::optional<std::string> LoadedEnginePath() {
    std::lock_guard lock(load_facts_mutex());
    return loaded_path();
}

EngineLibrary::EngineLibrary(std::string host_path, Check check)
    : path_(std::move(host_path)), check_(check) {}

// The library itself stays loaded for the life of the process: a play thread
// may still be winding down when its session has gone.
EngineLibrary::~EngineLibrary() {
    try {
        deinit();
    } catch (...) {
        // A library that could not be reached holds no session.
    }
}

void* EngineLibrary::symbol(const char* name) {
    if (handle_ == nullptr) {
        struct stat info {};
        if (::stat(path_.c_str(), &info) != 0) {
            // A deployment that failed has said why already.
            const auto noted = LastEngineLoadProblem();
            // The deployment's own, more exact reason for this path is left in place instead of
            // being overwritten.
            if (noted && noted->file == path_) throw AutomationError(AutomationCode::FileNotFound);
            refuse(path_,
                   errno == ENOENT
                       ? "the file does not exist"
                       : "the file cannot be reached (" + std::string(std::strerror(errno)) + ")",
                   AutomationCode::FileNotFound);
        }
        // A non-empty reason from the check refuses the load before dlopen maps anything.
        if (check_ != nullptr) {
            if (std::string reason = check_(path_); !reason.empty()) {
                refuse(path_, std::move(reason), AutomationCode::DllLoadFailed);
            }
        }
        // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than
        // in a later call.
        handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* error = ::dlerror();
            refuse(path_, error != nullptr ? error : "it cannot be loaded",
                   AutomationCode::DllLoadFailed);
        }
        // After a load succeeds, LastEngineLoadProblem answers nothing and LoadedEnginePath names
        // this path.
        std::lock_guard lock(load_facts_mutex());
        last_problem().reset();
        loaded_path() = path_;
    }
    void* fn = ::dlsym(handle_, name);
    if (fn == nullptr) throw AutomationError(AutomationCode::EntryPointNotFound);
    return fn;
}

std::int32_t EngineLibrary::init() {
    // A second init leaves the existing session alone and answers 0; a null from SessionCreate
    // also answers 0.
    if (session_ != nullptr) return 0;
    session_ = function<Create>("SessionCreate")();
    return session_ != nullptr ? 1 : 0;
}

std::int32_t EngineLibrary::deinit() {
    // Reached whether or not there is a session, as every call is: a library
    // that cannot be loaded fails here too.
    const auto destroy = function<Destroy>("SessionDestroy");
    if (session_ == nullptr) return 0;
    // session_ is cleared before SessionDestroy runs, so this object never again holds the
    // destroyed session.
    destroy(std::exchange(session_, nullptr));
    return 1;
}

std::int32_t EngineLibrary::Open(const char* path) {
    return function<SessionOpen>("SessionOpen")(session_, path);
}

// For Play, Fn is std::int32_t (*)(TunebrixSession*, std::int32_t, std::int32_t, std::int16_t*),
// looked up as "SessionPlay". The three arguments are packed into a tuple and passed after
// session_.
#define TUNEBRIX_BIND_SESSION_CALL(name, parameters, arguments)               \
    std::int32_t EngineLibrary::name parameters {                             \
        using Fn = engine_calls::WithSession<std::int32_t parameters>::type;  \
        return engine_calls::call_on(function<Fn>("Session" #name), session_, \
                                     std::make_tuple arguments);              \
    }
TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_BIND_SESSION_CALL)
TUNEBRIX_ENGINE_SESSION_CALLS(TUNEBRIX_BIND_SESSION_CALL)
#undef TUNEBRIX_BIND_SESSION_CALL

}  // namespace tunebrix
