// Byte-positioned file input and output and file attributes, as the control
// uses them: open a regular file, read or write bytes at an offset, learn and
// cut its length; read and set its attributes.
//
// Paths are Windows-style ("C:\Music\a.mp3", through the drive table) or host
// paths ("/srv/a.mp3"), see host_path.h. A path goes through the system ANSI
// code page on its way to the host, as the platform's "A" functions take it,
// so a character the code page lacks arrives as "?".
//
// FileSystem is the backend interface: real_file_system() is the process's
// POSIX one; FaultyFileSystem (faulty_file_system.h) wraps any backend to
// inject failures in tests. Calls come from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tunebrix/wide_string.h"

namespace tunebrix::kernel {

// Attribute bits with their Windows values.
namespace file_attribute {
inline constexpr std::uint32_t kReadOnly = 0x01;
inline constexpr std::uint32_t kHidden = 0x02;
inline constexpr std::uint32_t kSystem = 0x04;
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;
// Reported alone when no other bit is set; setting it clears every bit.
inline constexpr std::uint32_t kNormal = 0x80;
}  // namespace file_attribute

// A failed file operation; error_number() is the errno value behind it.
class FileError : public std::runtime_error {
  public:
    FileError(int error_number, const std::string& what);
    int error_number() const { return error_number_; }

  private:
    int error_number_;
};

enum class FileAccess { Read, ReadWrite };

// One open regular file. Destroying it closes it. Every call throws FileError
// when it cannot do all it was asked.
class OpenFile {
  public:
    virtual ~OpenFile() = default;
    virtual std::uint64_t length() = 0;
    // Exactly `size` bytes from `offset`; reading past the end is a failure.
    virtual std::string read_at(std::uint64_t offset, std::size_t size) = 0;
    // A failure part-way (disk full) may leave a prefix of `bytes` written.
    virtual void write_at(std::uint64_t offset, std::string_view bytes) = 0;
    virtual void truncate(std::uint64_t length) = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens an existing regular file; directories, devices, pipes and sockets
    // fail. Throws FileError.
    virtual std::unique_ptr<OpenFile> open(WideStringView path, FileAccess access) = 0;

    // The attributes of a file or directory, or nothing when it cannot be read
    // (as Windows reports INVALID_FILE_ATTRIBUTES).
    virtual std::optional<std::uint32_t> attributes(WideStringView path) = 0;

    // Sets read-only, hidden, system and archive as `attributes` says
    // (kDirectory is ignored, kNormal clears them all). False on failure.
    virtual bool set_attributes(WideStringView path, std::uint32_t attributes) = 0;
};

// The process's file system, on the host's POSIX calls.
FileSystem& real_file_system();

}  // namespace tunebrix::kernel
