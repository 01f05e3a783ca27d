#include "engine/engine_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/automation/automation_error.h"

namespace tunebrix {

EngineLibrary::EngineLibrary(std::string host_path, bool (*trusted)(const std::string&))
    : path_(std::move(host_path)), trusted_(trusted) {}

// The library stays loaded for the life of the process: the engine's play
// thread may still be winding down, and other instances share the player.
EngineLibrary::~EngineLibrary() = default;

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

using I32 = std::int32_t;

I32 EngineLibrary::init() {
    return function<I32 (*)()>("init")();
}
I32 EngineLibrary::deinit() {
    return function<I32 (*)()>("deinit")();
}
I32 EngineLibrary::Open(const char* path) {
    return function<I32 (*)(const char*, std::int16_t, I32, I32, I32, I32, I32, I32, I32)>("Open")(
        path, 0, 0, 0, 0, 0, 0, 0, 0);
}
I32 EngineLibrary::Play(I32 start_ms, I32 stop_ms, std::int16_t* end_flag) {
    return function<I32 (*)(I32, I32, std::int16_t*)>("Play")(start_ms, stop_ms, end_flag);
}
I32 EngineLibrary::Stop() {
    return function<I32 (*)()>("Stop")();
}
I32 EngineLibrary::Pause(I32 resume) {
    return function<I32 (*)(I32)>("Pause")(resume);
}
I32 EngineLibrary::Close() {
    return function<I32 (*)()>("Close")();
}
I32 EngineLibrary::Seek(I32 position_ms) {
    return function<I32 (*)(I32)>("Seek")(position_ms);
}
I32 EngineLibrary::Seekable() {
    return function<I32 (*)()>("Seekable")();
}
I32 EngineLibrary::GetLength() {
    return function<I32 (*)()>("GetLength")();
}
I32 EngineLibrary::GetCurrentPos() {
    return function<I32 (*)()>("GetCurrentPos")();
}
I32 EngineLibrary::GetFrequency() {
    return function<I32 (*)()>("GetFrequency")();
}
I32 EngineLibrary::GetBitrate() {
    return function<I32 (*)()>("GetBitrate")();
}
I32 EngineLibrary::GetLayer() {
    return function<I32 (*)()>("GetLayer")();
}
I32 EngineLibrary::GetStereoMode() {
    return function<I32 (*)()>("GetStereoMode")();
}
I32 EngineLibrary::GetPlayerMode() {
    return function<I32 (*)()>("GetPlayerMode")();
}
I32 EngineLibrary::GetEndError() {
    return function<I32 (*)()>("GetEndError")();
}
I32 EngineLibrary::SetPriority(I32 windows_priority) {
    return function<I32 (*)(I32)>("SetPriority")(windows_priority);
}
I32 EngineLibrary::SetOutputDevice(I32 device, const char* path) {
    return function<I32 (*)(I32, const char*)>("SetOutputDevice")(device, path);
}

}  // namespace tunebrix
