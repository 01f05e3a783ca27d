// The engine file held to the image before it is loaded: a copy that differs
// is written again (a new file renamed into place), or refused with a reason.
#include "engine/engine_file.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "player_fixture.h"

namespace tunebrix {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::ScopedSystemDirectory;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// lstat reads a link's own inode and not its target's. A changed inode shows that the file was
// replaced by a rename and not written over.
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// Stands in for the carried image: any bytes do, the check compares them.
std::string Image() {
    // A large buffer that is not uniform, so a copy cut short or with a single byte changed
    // differs from it.
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

std::span<const std::byte> Bytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

class EngineFileTest : public ::testing::Test {
  protected:
    // PrepareEngineFile gives an empty string when the file holds the image afterwards, and
    // otherwise the reason it refused.
    std::string Prepare() { return PrepareEngineFile(system.engine().string(), Bytes(image)); }

    ScopedSystemDirectory system;
    const std::string image = Image();
};

TEST_F(EngineFileTest, TheSameBytesAreLeftAsTheyAre) {
    WriteAll(system.engine(), image);
    const ino_t before = InodeOf(system.engine());
    EXPECT_THAT(Prepare(), IsEmpty());
    // An unchanged inode shows that bytes equal to the image are not rewritten.
    EXPECT_EQ(InodeOf(system.engine()), before) << "not written again";
}

struct DifferingCopy {
    const char* name;
    std::string (*make)(const std::string& image);
};

class DifferingCopyTest : public EngineFileTest,
                          public ::testing::WithParamInterface<DifferingCopy> {};

// Each is replaced by a new file holding the image, renamed into place: a
// process that has the old file mapped keeps its pages.
TEST_P(DifferingCopyTest, IsReplacedByTheImage) {
    WriteAll(system.engine(), GetParam().make(image));
    const ino_t before = InodeOf(system.engine());
    EXPECT_THAT(Prepare(), IsEmpty());
    EXPECT_EQ(ReadAll(system.engine()), image);
    EXPECT_NE(InodeOf(system.engine()), before) << "renamed into place, not written over";
    struct stat info {};
    ASSERT_EQ(::stat(system.engine().c_str(), &info), 0);
    // The replacement file is always left at 0644, whatever the old file's mode.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_TRUE(HoldsImage(system.engine().string(), Bytes(image)));
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(system.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DifferingCopyTest,
    ::testing::Values(
        DifferingCopy{"Truncated", [](const std::string& i) { return i.substr(0, i.size() / 2); }},
        DifferingCopy{"Empty", [](const std::string&) { return std::string(); }},
        DifferingCopy{"OneByteChanged",
                      [](const std::string& i) {
                          std::string changed = i;
                          // Only the low bit of the last byte flips, so the whole content must be
                          // compared, not just the size or a prefix.
                          changed[i.size() - 1] ^= 1;
                          return changed;
                      }},
        DifferingCopy{"Longer", [](const std::string& i) { return i + "tail"; }},
        DifferingCopy{"Text", [](const std::string&) { return std::string("not a library"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFileTest, ALinkIsReplacedByAFile) {
    const auto elsewhere = system.path() / "elsewhere.bin";
    WriteAll(elsewhere, image);
    std::filesystem::create_symlink(elsewhere, system.engine());
    EXPECT_THAT(Prepare(), IsEmpty());
    // symlink_status looks at the path itself, so this shows the link was replaced and not
    // followed.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(system.engine())));
    EXPECT_EQ(ReadAll(system.engine()), image);
}

TEST_F(EngineFileTest, ADirectoryOthersCanWriteIsRefusedAndLeftAlone) {
    const struct {
        unsigned mode;
        const char* reason;
    } cases[] = {{0777, "is writable by every user, so no library in it is loaded"},
                 {0775, "is writable by its group, so no library in it is loaded"}};
    // The cases share one directory: the second lowers its mode from 0777 to 0775, and each starts
    // with an old file that must survive.
    for (const auto& c : cases) {
        WriteAll(system.engine(), "old");
        std::filesystem::permissions(system.path(), std::filesystem::perms(c.mode));
        EXPECT_EQ(Prepare(), "the directory " + system.path().string() + " " + c.reason);
        EXPECT_EQ(ReadAll(system.engine()), "old") << "nothing written there";
    }
}

TEST_F(EngineFileTest, ACopyThatCannotBeReplacedSaysWhy) {
    // A rename cannot replace a directory, and the reason ends with the system's error text for
    // it.
    std::filesystem::create_directory(system.engine());  // a rename cannot go over it
    EXPECT_EQ(Prepare(), "it is not a regular file and cannot be replaced (Is a directory)");
}

TEST_F(EngineFileTest, ADirectoryOfAnotherUserIsRefused) {
    // Handing the directory to another user (uid 65534 here) needs root, so other users skip the
    // test.
    if (::geteuid() != 0) GTEST_SKIP() << "giving the directory to another user needs root";
    WriteAll(system.engine(), "old");
    ASSERT_EQ(::chown(system.path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(Prepare(), "the directory " + system.path().string() +
                             " belongs to another user, so no library in it is loaded");
    EXPECT_EQ(ReadAll(system.engine()), "old");
}

TEST_F(EngineFileTest, AFileOthersCouldHaveWrittenIsReplaced) {
    WriteAll(system.engine(), image);
    // The bytes already match the image, but a file others could have written is still replaced
    // and brought back to 0644.
    std::filesystem::permissions(system.engine(), std::filesystem::perms(0666));
    EXPECT_THAT(Prepare(), IsEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(system.engine().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace tunebrix
