// Temporary directory trees for the search tests, and the drive table that
// maps drive letters onto them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tunebrix::testing_support {

// A fresh directory under the system's temporary directory (or `base`),
// removed with everything below it at the end.
class TempTree {
  public:
    TempTree();
    explicit TempTree(const std::filesystem::path& base);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Create parents as needed; `relative` uses "/".
    std::filesystem::path file(const std::string& relative) const;
    std::filesystem::path directory(const std::string& relative) const;
    std::filesystem::path link(const std::string& relative, const std::string& target) const;

  private:
    std::filesystem::path root_;
};

// Sets TUNEBRIX_DRIVES for the life of the object, then puts the old value
// back.
class DriveTableOverride {
  public:
    explicit DriveTableOverride(const std::string& table);
    ~DriveTableOverride();
    DriveTableOverride(const DriveTableOverride&) = delete;
    DriveTableOverride& operator=(const DriveTableOverride&) = delete;

  private:
    std::optional<std::string> previous_;
};

// Makes file permissions apply to this thread even when it runs as root, by
// lowering the capabilities that bypass them; raises them again at the end.
class PermissionsEnforced {
  public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

  private:
    bool lowered_ = false;
};

}  // namespace tunebrix::testing_support
