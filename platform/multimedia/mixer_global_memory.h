// Memory blocks for the addresses inside the mixer structures.
//
// A structure holds a block's address in 32 bits, so blocks live in a
// process-wide table: a ScopedGlobalBlock is one zeroed block for the length
// of a call, and MoveToBlock / MoveFromBlock copy between the process's memory
// and a block. Blocks hold at most 64 KiB. All functions are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/multimedia/mixer_api.h"

namespace tunebrix::multimedia {

inline constexpr std::uint32_t kMaxGlobalBlockBytes = 0x10000;

// Copies that fail (returning false, copying nothing) unless the whole range
// lies inside one live block.
bool MoveToBlock(BlockAddress destination, const void* source, std::size_t bytes);
bool MoveFromBlock(void* destination, BlockAddress source, std::size_t bytes);

// How many blocks are allocated and not yet freed, process-wide.
std::size_t LiveGlobalBlocks();

// A block of zeros, freed again when the scope ends, on every path.
class ScopedGlobalBlock {
  public:
    explicit ScopedGlobalBlock(std::uint32_t bytes);
    ~ScopedGlobalBlock();
    ScopedGlobalBlock(const ScopedGlobalBlock&) = delete;
    ScopedGlobalBlock& operator=(const ScopedGlobalBlock&) = delete;

    // 0 when the block could not be made (more than kMaxGlobalBlockBytes, or
    // the table is full).
    BlockAddress address() const { return address_; }

  private:
    BlockAddress address_ = 0;
};

}  // namespace tunebrix::multimedia
