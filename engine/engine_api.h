// The Decoder engine as the control calls it: one player's calls, one virtual
// each (engine/engine_calls.h lists them). EngineLibrary binds a session of
// the real library; tests put a scripted fake in its place.
#pragma once

#include <cstdint>

#include "engine/engine_calls.h"

namespace tunebrix {

class EngineApi {
  public:
    virtual ~EngineApi() = default;
    // Makes the player (mode 0); non-zero when made, 0 when there is one.
    virtual std::int32_t init() = 0;
    // Destroys the player; non-zero when there was one.
    virtual std::int32_t deinit() = 0;
    virtual std::int32_t Open(const char* path) = 0;  // the eight zero arguments are implied
#define TUNEBRIX_ENGINE_API_CALL(name, parameters, arguments) \
    virtual std::int32_t name parameters = 0;
    TUNEBRIX_ENGINE_PLAYER_CALLS(TUNEBRIX_ENGINE_API_CALL)
    TUNEBRIX_ENGINE_SESSION_CALLS(TUNEBRIX_ENGINE_API_CALL)
#undef TUNEBRIX_ENGINE_API_CALL
};

}  // namespace tunebrix
