// A system directory of the test's own (where the control deploys its engine).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tunebrix::testing_support {

// A temporary system directory for the life of a test; creation may enter it,
// so the current directory is put back afterwards.
class ScopedSystemDirectory {
  public:
    ScopedSystemDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("tunebrix-system-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          cwd_(std::filesystem::current_path()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
        ::setenv("TUNEBRIX_SYSTEM_DIR", path_.c_str(), 1);
    }
    ~ScopedSystemDirectory() {
        std::filesystem::current_path(cwd_);
        std::filesystem::remove_all(path_);
        ::unsetenv("TUNEBRIX_SYSTEM_DIR");
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path engine() const { return path_ / "Tunebrix.dll"; }

  private:
    std::filesystem::path path_;
    std::filesystem::path cwd_;
};

}  // namespace tunebrix::testing_support
