/*
 * Scope guards for the search tests: a scratch directory tree, a temporary TUNEBRIX_DRIVES value,
 * and lowered capabilities that would otherwise bypass file permissions. Each constructor makes
 * its change and the destructor undoes it. TempTree's helpers create any missing parents first,
 * then place a file, directory or symlink below root_.
 */
#include "tests/unit/search/temp_tree.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tunebrix::testing_support {

namespace fs = std::filesystem;

TempTree::TempTree() : TempTree(fs::temp_directory_path()) {}

TempTree::TempTree(const fs::path& base) {
    std::string pattern = (base / "tunebrix-search-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the directory it created.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Owner permissions are added back before removal, so directories a test made unreadable or
    // unwritable can still be listed and emptied.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are skipped because fs::permissions follows them and would change targets
        // outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root_, ignored);
}

fs::path TempTree::file(const std::string& relative) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "not audio";
    return path;
}

fs::path TempTree::directory(const std::string& relative) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path);
    return path;
}

fs::path TempTree::link(const std::string& relative, const std::string& target) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
    return path;
}

DriveTableOverride::DriveTableOverride(const std::string& table) {
    // previous_ stays empty when the variable was unset, so the destructor unsets it instead of
    // setting an empty value.
    if (const char* old = std::getenv("TUNEBRIX_DRIVES")) previous_ = old;
    setenv("TUNEBRIX_DRIVES", table.c_str(), 1);
}

DriveTableOverride::~DriveTableOverride() {
    if (previous_) {
        setenv("TUNEBRIX_DRIVES", previous_->c_str(), 1);
    } else {
        unsetenv("TUNEBRIX_DRIVES");
    }
}

namespace {

constexpr unsigned kBypassBits =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool change_effective(bool lower) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    if (lower) {
        // When there is nothing to lower, lowered_ stays false and the destructor makes no capset
        // call.
        if ((data[0].effective & kBypassBits) == 0) return false;
        data[0].effective &= ~kBypassBits;
    } else {
        // Only bits in the permitted set are raised, since capset rejects effective bits outside
        // it.
        data[0].effective |= kBypassBits & data[0].permitted;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionsEnforced::PermissionsEnforced() : lowered_(change_effective(true)) {}

PermissionsEnforced::~PermissionsEnforced() {
    if (lowered_) change_effective(false);
}

}  // namespace tunebrix::testing_support
