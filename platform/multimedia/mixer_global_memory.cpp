#include "platform/multimedia/mixer_global_memory.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace tunebrix::multimedia {
namespace {

// Block n (from 1) has handle n and lives at address n × 64 KiB, so an
// address tells its block and its offset inside it.
constexpr std::uint32_t kAddressShift = 16;
constexpr std::uint32_t kMaxBlocks = 0xFFFF;
constexpr std::byte kFreshFill{0xCD};

struct Block {
    std::vector<std::byte> bytes;
    std::uint32_t locks = 0;
};

struct BlockTable {
    std::mutex mutex;
    std::vector<std::optional<Block>> slots;
    std::size_t live = 0;

    Block* find(GlobalHandle handle) {
        if (handle == 0 || handle > slots.size() || !slots[handle - 1]) return nullptr;
        return &*slots[handle - 1];
    }

    // The locked block's bytes [offset, offset + count) behind an address.
    std::byte* locate(BlockAddress address, std::size_t count) {
        Block* block = find(address >> kAddressShift);
        std::size_t offset = address & (kMaxGlobalBlockBytes - 1);
        if (!block || block->locks == 0 || offset + count > block->bytes.size()) return nullptr;
        return block->bytes.data() + offset;
    }
};

BlockTable& table() {
    static BlockTable instance;
    return instance;
}

}  // namespace

GlobalHandle GlobalAlloc(std::uint32_t flags, std::uint32_t bytes) {
    if (bytes > kMaxGlobalBlockBytes) return 0;
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    std::size_t slot = 0;
    while (slot < t.slots.size() && t.slots[slot]) ++slot;
    if (slot >= kMaxBlocks) return 0;
    if (slot == t.slots.size()) t.slots.emplace_back();
    std::byte fill = (flags & GMEM_ZEROINIT) ? std::byte{0} : kFreshFill;
    t.slots[slot] = Block{std::vector<std::byte>(bytes, fill), 0};
    ++t.live;
    return static_cast<GlobalHandle>(slot + 1);
}

BlockAddress GlobalLock(GlobalHandle handle) {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = t.find(handle);
    if (!block) return 0;
    ++block->locks;
    return handle << kAddressShift;
}

bool GlobalUnlock(GlobalHandle handle) {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = t.find(handle);
    if (!block || block->locks == 0) return false;
    return --block->locks > 0;
}

GlobalHandle GlobalFree(GlobalHandle handle) {
    BlockTable& t = table();
    std::lock_guard lock(t.mutex);
    if (!t.find(handle)) return handle;
    t.slots[handle - 1].reset();
    --t.live;
    return 0;
}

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

ScopedGlobalBlock::ScopedGlobalBlock(std::uint32_t flags, std::uint32_t bytes)
    : handle_(GlobalAlloc(flags, bytes)), address_(handle_ ? GlobalLock(handle_) : 0) {}

ScopedGlobalBlock::~ScopedGlobalBlock() {
    if (handle_ == 0) return;
    if (address_ != 0) GlobalUnlock(handle_);
    GlobalFree(handle_);
}

}  // namespace tunebrix::multimedia
