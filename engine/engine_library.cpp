#include "engine/engine_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

#include "platform/automation/automation_error.h"

namespace tunebrix {

namespace {

using Create = TunebrixSession* (*)();
using Destroy = void (*)(TunebrixSession*);
using SessionOpen = std::int32_t (*)(TunebrixSession*, const char*);

}  // namespace

EngineLibrary::EngineLibrary(std::string host_path, bool (*trusted)(const std::string&))
    : path_(std::move(host_path)), trusted_(trusted) {}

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
        if (::stat(path_.c_str(), &info) != 0) throw AutomationError(AutomationCode::FileNotFound);
        if (trusted_ != nullptr && !trusted_(path_)) {
            throw AutomationError(AutomationCode::DllLoadFailed);
        }
        handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) throw AutomationError(AutomationCode::DllLoadFailed);
    }
    void* fn = ::dlsym(handle_, name);
    if (fn == nullptr) throw AutomationError(AutomationCode::EntryPointNotFound);
    return fn;
}

std::int32_t EngineLibrary::init() {
    if (session_ != nullptr) return 0;
    session_ = function<Create>("SessionCreate")();
    return session_ != nullptr ? 1 : 0;
}

std::int32_t EngineLibrary::deinit() {
    if (session_ == nullptr) return 0;
    function<Destroy>("SessionDestroy")(std::exchange(session_, nullptr));
    return 1;
}

std::int32_t EngineLibrary::Open(const char* path) {
    return function<SessionOpen>("SessionOpen")(session_, path);
}

#define TUNEBRIX_BIND_SESSION_CALL(name, parameters, arguments)                                  \
    std::int32_t EngineLibrary::name parameters {                                                \
        using Fn = engine_calls::WithSession<std::int32_t parameters>::type;                     \
        return engine_calls::call_on(function<Fn>("Session" #name), session_,                    \
                                     std::make_tuple arguments);                                 \
    }
TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_BIND_SESSION_CALL)
#undef TUNEBRIX_BIND_SESSION_CALL

}  // namespace tunebrix
