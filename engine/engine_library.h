// The binding to the engine library file, loaded by its full path on the
// first call and bound function by function by name. A call that cannot reach
// the library or the function throws the Automation error a call into a
// missing library gives: 53 "File not found" (no such file), 48 "Error in
// loading DLL" (not loadable), 453 "Can't find DLL entry point".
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
// after it did not succeed. Host thread only.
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
    ~EngineLibrary() override;
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    const std::string& path() const { return path_; }

    std::int32_t init() override;
    std::int32_t deinit() override;
    std::int32_t Open(const char* path) override;
    std::int32_t Play(std::int32_t start_ms, std::int32_t stop_ms, std::int16_t* end_flag) override;
    std::int32_t Stop() override;
    std::int32_t Pause(std::int32_t resume) override;
    std::int32_t Close() override;
    std::int32_t Seek(std::int32_t position_ms) override;
    std::int32_t Seekable() override;
    std::int32_t GetLength() override;
    std::int32_t GetCurrentPos() override;
    std::int32_t GetFrequency() override;
    std::int32_t GetBitrate() override;
    std::int32_t GetLayer() override;
    std::int32_t GetStereoMode() override;
    std::int32_t GetPlayerMode() override;
    std::int32_t SetPriority(std::int32_t windows_priority) override;
    std::int32_t SetOutputDevice(std::int32_t device, const char* path) override;

  private:
    void* symbol(const char* name);
    template <typename Fn>
    Fn function(const char* name) {
        return reinterpret_cast<Fn>(symbol(name));
    }

    std::string path_;
    Check check_;
    void* handle_ = nullptr;
};

}  // namespace tunebrix
