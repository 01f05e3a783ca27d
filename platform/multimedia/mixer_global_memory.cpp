/*
 * Keeps every block in one process-wide table of slots guarded by a mutex, and each block's
 * address encodes its slot. A lookup turns an address and a length into a pointer only when the
 * whole range lies inside a live block. Slots freed by ScopedGlobalBlock are reused by the next
 * allocation.
 */
#include "platform/multimedia/mixer_global_memory.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace tunebrix::multimedia {
namespace {

// Block n (from 1) lives at address n × 64 KiB, so an address tells its block
// and its offset inside it.
constexpr std::uint32_t kAddressShift = 16;
// Slot indexes stay below 0xFFFF, so the highest address, 0xFFFF << 16, still fits in 32 bits.
constexpr std::uint32_t kMaxBlocks = 0xFFFF;

struct BlockTable {
    std::mutex mutex;
    std::vector<std::optional<std::vector<std::byte>>> slots;
    // The number of occupied slots, raised by the block constructor and lowered by its destructor.
    std::size_t live = 0;

    // The block's bytes [offset, offset + count) behind an address.
    std::byte* locate(BlockAddress address, std::size_t count) {
        const std::size_t slot = address >> kAddressShift;
        // Address 0x30010 with count 4 means slot 3 (slots[2]) at offset 0x10, accepted only if
        // that block holds at least 0x14 bytes. Slot 0 is never issued, so address 0 always fails.
        const std::size_t offset = address & (kMaxGlobalBlockBytes - 1);
        if (slot == 0 || slot > slots.size() || !slots[slot - 1]) return nullptr;
        std::vector<std::byte>& block = *slots[slot - 1];
        if (offset + count > block.size()) return nullptr;
        return block.data() + offset;
    }
};

BlockTable& table() {
    static BlockTable instance;
    return instance;
}

}  // namespace

bool MoveToBlock(BlockAddress destination, const void* source, std::size_t bytes) {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    std::byte* target = t.locate(destination, bytes);
    if (!target) return false;
    std::memcpy(target, source, bytes);
    return true;
}

bool MoveFromBlock(void* destination, BlockAddress source, std::size_t bytes) {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    const std::byte* origin = t.locate(source, bytes);
    if (!origin) return false;
    std::memcpy(destination, origin, bytes);
    return true;
}

std::size_t LiveGlobalBlocks() {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.live;
}

ScopedGlobalBlock::ScopedGlobalBlock(std::uint32_t bytes) {
    if (bytes > kMaxGlobalBlockBytes) return;
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    std::size_t slot = 0;
    while (slot < t.slots.size() && t.slots[slot]) ++slot;
    if (slot >= kMaxBlocks) return;
    if (slot == t.slots.size()) t.slots.emplace_back();
    t.slots[slot].emplace(bytes, std::byte{0});
    ++t.live;
    address_ = static_cast<BlockAddress>((slot + 1) << kAddressShift);
}

ScopedGlobalBlock::~ScopedGlobalBlock() {
    if (address_ == 0) return;
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    // Only the slot's bytes are freed; the empty slot stays in place for reuse.
    t.slots[(address_ >> kAddressShift) - 1].reset();
    --t.live;
}

}  // namespace tunebrix::multimedia
