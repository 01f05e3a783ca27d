// The binding to the engine library file, loaded by its full path on the
// first call and bound function by function by name. Each binding owns a
// session of the library: init() creates it and deinit() destroys it, so two
// controls in one process never share a player. Before init() and after
// deinit() every call answers as the library does without a player.
//
// A call that cannot reach the library or the function throws the Automation
// error a call into a missing library gives: 53 "File not found" (no such
// file), 48 "Error in loading DLL" (not loadable), 453 "Can't find DLL entry
// point".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/engine_api.h"

namespace tunebrix {

// Why the engine library could not be loaded, for a host to show beside the
// control's report, whose code and text stay as they are.
struct EngineLoadProblem {
    std::string file;    // host path
    std::string reason;  // in a user's words: "the file does not exist", ...
};

// The last failed load of an engine library in this process, if the load
// after it did not succeed. Any thread.
std::optional<EngineLoadProblem> LastEngineLoadProblem();
// Notes a failure that happened before the library could be named or loaded
// (the system directory cannot be made, for instance).
void NoteEngineLoadProblem(EngineLoadProblem problem);
// The file of the engine library this process has loaded, if any.
std::optional<std::string> LoadedEnginePath();

class EngineLibrary final : public EngineApi {
  public:
    // Answers "" when the file at `host_path` may be loaded, else why not.
    using Check = std::string (*)(const std::string& host_path);

    // `host_path`: where the library file is, as a host path. `check` runs
    // before the file is loaded; a library it refuses fails to load (48).
    explicit EngineLibrary(std::string host_path, Check check = nullptr);
    // Destroys the session if deinit() has not.
    ~EngineLibrary() override;
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    const std::string& path() const { return path_; }

    std::int32_t init() override;
    std::int32_t deinit() override;
    std::int32_t Open(const char* path) override;
#define TUNEBRIX_ENGINE_LIBRARY_CALL(name, parameters, arguments) \
    std::int32_t name parameters override;
    TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_ENGINE_LIBRARY_CALL)
    TUNEBRIX_ENGINE_SESSION_CALLS(TUNEBRIX_ENGINE_LIBRARY_CALL)
#undef TUNEBRIX_ENGINE_LIBRARY_CALL

  private:
    void* symbol(const char* name);
    template <typename Fn>
    Fn function(const char* name) {
        return reinterpret_cast<Fn>(symbol(name));
    }

    std::string path_;
    Check check_;
    void* handle_ = nullptr;
    TunebrixSession* session_ = nullptr;
};

}  // namespace tunebrix
