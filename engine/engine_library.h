// The binding to the engine library file, loaded by its full path on the
// first call and bound function by function by name. A call that cannot reach
// the library or the function throws the Automation error a call into a
// missing library gives: 53 "File not found" (no such file), 48 "Error in
// loading DLL" (not loadable), 453 "Can't find DLL entry point".
#pragma once

#include <memory>
#include <string>

#include "engine/engine_api.h"

namespace tunebrix {

class EngineLibrary final : public EngineApi {
  public:
    // `host_path`: where the library file is, as a host path. `trusted` is
    // asked before the file is loaded; a library it refuses fails to load (48).
    explicit EngineLibrary(std::string host_path,
                           bool (*trusted)(const std::string& host_path) = nullptr);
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
    std::int32_t GetEndError() override;
    std::int32_t SetPriority(std::int32_t windows_priority) override;
    std::int32_t SetOutputDevice(std::int32_t device, const char* path) override;

  private:
    void* symbol(const char* name);
    template <typename Fn>
    Fn function(const char* name) {
        return reinterpret_cast<Fn>(symbol(name));
    }

    std::string path_;
    bool (*trusted_)(const std::string&);
    void* handle_ = nullptr;
};

}  // namespace tunebrix
