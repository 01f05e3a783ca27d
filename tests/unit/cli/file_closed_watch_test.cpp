#include "hosts/cli/file_closed_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/unit/search/temp_tree.h"

namespace tunebrix::cli {
namespace {

using testing_support::TempTree;

// Opens `path`, writes to it when opened for writing, and hands the
// descriptor over: it closes when the caller drops it.
kernel::UniqueFd OpenAndWrite(const std::filesystem::path& path, int flags) {
    kernel::UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC));
    EXPECT_TRUE(fd) << path;
    if (fd && flags != O_RDONLY) {
        EXPECT_EQ(::write(fd.get(), "RIFF", 4), 4);
    }
    return fd;
}

bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

struct CloseCase {
    const char* what;
    // Makes the watched path in `tree`; the watch starts after it.
    std::function<std::filesystem::path(const TempTree&)> make;
    // What happens to the file while it is watched; a descriptor it answers
    // stays open until the case ends.
    std::function<kernel::UniqueFd(const std::filesystem::path&)> act;
    bool watches;
    bool closed;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.what;
}

std::filesystem::path AFile(const TempTree& tree) {
    return tree.file("out.wav");
}
kernel::UniqueFd WrittenAndClosed(const std::filesystem::path& path) {
    OpenAndWrite(path, O_WRONLY);
    return {};
}
kernel::UniqueFd WrittenNowhere(const std::filesystem::path&) {
    return {};
}

class FileClosedWatchTest : public testing::TestWithParam<CloseCase> {};

TEST_P(FileClosedWatchTest, ReportsOnlyAWritersClose) {
    const CloseCase& c = GetParam();
    TempTree tree;
    const std::filesystem::path path = c.make(tree);
    FileClosedWatch watch(path.string());
    EXPECT_EQ(watch.fd() >= 0, c.watches) << c.what;
    EXPECT_FALSE(watch.Closed()) << c.what;
    const kernel::UniqueFd still_open = c.act(path);
    // The loop sleeps on the descriptor: it must wake for the close.
    if (c.watches) {
        EXPECT_EQ(Readable(watch.fd()), c.closed) << c.what;
    }
    EXPECT_EQ(watch.Closed(), c.closed) << c.what;
    // Once closed, it stays so; a later write and close changes nothing.
    if (c.closed) {
        OpenAndWrite(path, O_WRONLY);
        EXPECT_TRUE(watch.Closed()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileClosedWatchTest,
    testing::Values(
        CloseCase{"written and closed", AFile, WrittenAndClosed, true, true},
        CloseCase{"written, still open", AFile,
                  [](const std::filesystem::path& p) { return OpenAndWrite(p, O_WRONLY); }, true,
                  false},
        CloseCase{"only read", AFile,
                  [](const std::filesystem::path& p) {
                      OpenAndWrite(p, O_RDONLY);
                      return kernel::UniqueFd();
                  },
                  true, false},
        CloseCase{"written through a link",
                  [](const TempTree& tree) {
                      tree.file("target.wav");
                      return tree.link("out.wav", "target.wav");
                  },
                  [](const std::filesystem::path& p) {
                      return WrittenAndClosed(p.parent_path() / "target.wav");
                  },
                  true, true},
        CloseCase{"a device everyone writes",
                  [](const TempTree&) { return std::filesystem::path("/dev/null"); },
                  WrittenAndClosed, false, false},
        CloseCase{"missing", [](const TempTree& tree) { return tree.root() / "none.wav"; },
                  WrittenNowhere, false, false},
        CloseCase{"a folder", [](const TempTree& tree) { return tree.directory("sub"); },
                  WrittenNowhere, false, false}),
    [](const testing::TestParamInfo<CloseCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace tunebrix::cli
