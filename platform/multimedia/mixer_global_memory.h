// Memory blocks for the addresses inside the mixer structures.
//
// A structure holds a block's address in 32 bits, so blocks live in a
// process-wide table: GlobalAlloc gives a handle, GlobalLock the block's
// 32-bit address, and MoveToBlock / MoveFromBlock copy between the process's
// memory and a block. Blocks hold at most 64 KiB. All functions are
// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/multimedia/mixer_api.h"

namespace tunebrix::multimedia {

using GlobalHandle = std::uint32_t;

inline constexpr std::uint32_t kMaxGlobalBlockBytes = 0x10000;

// 0 when the block cannot be made. With GMEM_ZEROINIT the block is zeros;
// without, it holds a fill pattern, as fresh memory holds anything.
GlobalHandle GlobalAlloc(std::uint32_t flags, std::uint32_t bytes);
// The block's address, or 0 for a handle that is not a live block.
BlockAddress GlobalLock(GlobalHandle handle);
// True while the block stays locked by an earlier GlobalLock.
bool GlobalUnlock(GlobalHandle handle);
// 0 on success; the handle itself when it is not a live block.
GlobalHandle GlobalFree(GlobalHandle handle);

// Copies that fail (returning false, copying nothing) unless the whole range
// lies inside one live, locked block.
bool MoveToBlock(BlockAddress destination, const void* source, std::size_t bytes);
bool MoveFromBlock(void* destination, BlockAddress source, std::size_t bytes);

// How many blocks are allocated and not yet freed, process-wide.
std::size_t LiveGlobalBlocks();

// A block allocated, locked, and unlocked and freed again when the scope
// ends, on every path.
class ScopedGlobalBlock {
  public:
    ScopedGlobalBlock(std::uint32_t flags, std::uint32_t bytes);
    ~ScopedGlobalBlock();
    ScopedGlobalBlock(const ScopedGlobalBlock&) = delete;
    ScopedGlobalBlock& operator=(const ScopedGlobalBlock&) = delete;

    // 0 when the block could not be made or locked.
    BlockAddress address() const { return address_; }

  private:
    GlobalHandle handle_ = 0;
    BlockAddress address_ = 0;
};

}  // namespace tunebrix::multimedia
