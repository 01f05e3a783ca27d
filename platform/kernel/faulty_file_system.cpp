/*
 * Wraps another file system for testing. Each call is recorded as a line in log, and failures are
 * injected as the Faults say. Every file opened is wrapped in a FaultyFile, which logs its writes,
 * truncations and closing, and fails them when asked. A failure appends " failed" to the line its
 * call just logged. FaultyFile holds the faults and the log by reference, so changing faults after
 * an open affects files that are already open.
 */
#include "platform/kernel/faulty_file_system.h"

#include <cerrno>

#include "platform/kernel/dos_attributes.h"

namespace tunebrix::kernel {

namespace {

class FaultyFile final : public OpenFile {
  public:
    FaultyFile(std::unique_ptr<OpenFile> inner, const FaultyFileSystem::Faults& faults,
               std::vector<std::string>& log)
        : inner_(std::move(inner)), faults_(faults), log_(log) {}
    ~FaultyFile() override {
        // The inner file is closed before "close" is logged, so the log's order matches the real
        // closing.
        inner_.reset();
        log_.push_back("close");
    }
    FaultyFile(const FaultyFile&) = delete;
    FaultyFile& operator=(const FaultyFile&) = delete;

    std::uint64_t length() override { return inner_->length(); }
    std::string read_at(std::uint64_t offset, std::size_t size) override {
        return inner_->read_at(offset, size);
    }

    void write_at(std::uint64_t offset, std::string_view bytes) override {
        log_.push_back("write " + std::to_string(offset) + " " + std::to_string(bytes.size()));
        // With fail_writes set, nothing at all reaches the inner file.
        if (faults_.fail_writes) fail(EIO, "write");
        const std::uint64_t end = offset + bytes.size();
        // Only a write that ends past the capacity and also grows the file is cut short; rewriting
        // existing bytes is allowed. With capacity 100, a file of length 95 and 20 bytes at offset
        // 90, the first 10 bytes are written and ENOSPC is thrown. An offset past the capacity
        // writes nothing.
        if (faults_.disk_capacity && end > *faults_.disk_capacity && end > inner_->length()) {
            const std::uint64_t room =
                *faults_.disk_capacity > offset ? *faults_.disk_capacity - offset : 0;
            inner_->write_at(offset, bytes.substr(0, static_cast<std::size_t>(room)));
            fail(ENOSPC, "write");
        }
        inner_->write_at(offset, bytes);
    }

    void truncate(std::uint64_t length) override {
        log_.push_back("truncate " + std::to_string(length));
        if (faults_.fail_truncate) fail(EIO, "truncate");
        inner_->truncate(length);
    }

  private:
    [[noreturn]] void fail(int error_number, const char* what) {
        // The line being marked is the one its caller pushed just before.
        log_.back() += " failed";
        throw FileError(error_number, std::string("injected failure: ") + what);
    }

    std::unique_ptr<OpenFile> inner_;
    const FaultyFileSystem::Faults& faults_;
    std::vector<std::string>& log_;
};

}  // namespace

std::unique_ptr<OpenFile> FaultyFileSystem::open(WideStringView path, FileAccess access) {
    const bool writing = access == FileAccess::ReadWrite;
    log.push_back(writing ? "open read_write" : "open read");
    ++open_calls_;
    // open_calls_ counts every open, failed ones included, so fail_open_call picks a single call
    // by its number.
    if (open_calls_ == faults.fail_open_call || (writing && faults.fail_open_for_writing)) {
        log.back() += " failed";
        throw FileError(EACCES, "injected failure: open");
    }
    try {
        return std::make_unique<FaultyFile>(inner_.open(path, access), faults, log);
    } catch (...) {
        log.back() += " failed";
        throw;
    }
}

std::optional<std::uint32_t> FaultyFileSystem::attributes(WideStringView path) {
    log.push_back("attributes");
    // With fail_attributes set, the inner file system is not asked at all.
    auto result = faults.fail_attributes ? std::nullopt : inner_.attributes(path);
    if (!result) log.back() += " failed";
    return result;
}

bool FaultyFileSystem::set_attributes(WideStringView path, std::uint32_t attributes) {
    log.push_back("set_attributes " + format_dosattrib(attributes));
    ++set_attributes_calls_;
    // On the chosen call number the inner file system is not called, and the call reports failure.
    const bool ok = set_attributes_calls_ != faults.fail_set_attributes_call &&
                    inner_.set_attributes(path, attributes);
    if (!ok) log.back() += " failed";
    return ok;
}

}  // namespace tunebrix::kernel
