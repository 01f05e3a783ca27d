// The Decoder engine as the control calls it: the engine library's flat
// functions, one virtual each. EngineLibrary binds the real library; tests put
// a scripted fake in its place.
#pragma once

#include <cstdint>

namespace tunebrix {

class EngineApi {
  public:
    virtual ~EngineApi() = default;
    virtual std::int32_t init() = 0;
    virtual std::int32_t deinit() = 0;
    virtual std::int32_t Open(const char* path) = 0;  // the eight zero arguments are implied
    virtual std::int32_t Play(std::int32_t start_ms, std::int32_t stop_ms,
                              std::int16_t* end_flag) = 0;
    virtual std::int32_t Stop() = 0;
    virtual std::int32_t Pause(std::int32_t resume) = 0;
    virtual std::int32_t Close() = 0;
    virtual std::int32_t Seek(std::int32_t position_ms) = 0;
    virtual std::int32_t Seekable() = 0;
    virtual std::int32_t GetLength() = 0;
    virtual std::int32_t GetCurrentPos() = 0;
    virtual std::int32_t GetFrequency() = 0;
    virtual std::int32_t GetBitrate() = 0;
    virtual std::int32_t GetLayer() = 0;
    virtual std::int32_t GetStereoMode() = 0;
    virtual std::int32_t GetPlayerMode() = 0;
    virtual std::int32_t GetEndError() = 0;
    virtual std::int32_t SetPriority(std::int32_t windows_priority) = 0;
    virtual std::int32_t SetOutputDevice(std::int32_t device, const char* path) = 0;
};

}  // namespace tunebrix
