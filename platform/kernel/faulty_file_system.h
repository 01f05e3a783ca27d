// A FileSystem for tests: passes every call on to another backend (usually
// the real one on a temporary directory), fails the calls its `faults` name,
// and records what it was asked, in order, so a test can check that files are
// closed and attributes set back on every path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/file_system.h"

namespace tunebrix::kernel {

class FaultyFileSystem final : public FileSystem {
  public:
    struct Faults {
        bool fail_attributes = false;        // attributes() reports nothing
        int fail_set_attributes_call = 0;    // the n-th set_attributes() fails (1-based)
        bool fail_open_for_writing = false;  // like a file in use or a write-protected medium
        int fail_open_call = 0;              // the n-th open() fails (1-based)
        bool fail_writes = false;            // every write fails before writing a byte
        bool fail_truncate = false;
        // A full disk: a file cannot grow beyond this many bytes. A write that
        // would, writes what fits and then fails with ENOSPC.
        std::optional<std::uint64_t> disk_capacity;
    };

    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    Faults faults;
    // One line per call: "attributes", "set_attributes 0x80", "open read",
    // "open read_write", "write 5000 128", "truncate 5000", "close", and
    // " failed" appended to an injected or passed-on failure.
    std::vector<std::string> log;

    std::unique_ptr<OpenFile> open(WideStringView path, FileAccess access) override;
    std::optional<std::uint32_t> attributes(WideStringView path) override;
    bool set_attributes(WideStringView path, std::uint32_t attributes) override;

  private:
    FileSystem& inner_;
    int open_calls_ = 0;
    int set_attributes_calls_ = 0;
};

}  // namespace tunebrix::kernel
