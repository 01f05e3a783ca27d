// Failing files under the control's file members: opens that fail, writes
// that fail, a disk that fills up while a tag is appended, and a file that
// another program cuts short between two calls. Each member ends in its one
// report, the user's file is unchanged (never half-written, never cut), and
// the same member succeeds once the fault is gone.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/kernel/faulty_file_system.h"
#include "player_fixture.h"

namespace tunebrix {
namespace {

using kernel::FaultyFileSystem;
using testing_support::FakeContainer;
using testing_support::FakeEngine;
using testing_support::RecordingSink;
using testing_support::ScopedSystemDirectory;

// Passes every call on; after the first length() it learns, the file is cut
// to `cut_to` bytes behind the caller's back, as by another program.
class ShrinkingFileSystem final : public kernel::FileSystem {
  public:
    // Keeps a reference to `inner`, which must outlive this object; `host_path` is the real path
    // that gets cut, and `cut_to` is its new size in bytes.
    ShrinkingFileSystem(kernel::FileSystem& inner, std::string host_path, std::uint64_t cut_to)
        : inner_(inner), host_path_(std::move(host_path)), cut_to_(cut_to) {}

    // Wraps every file opened through here, for reading or writing, so that the first length() on
    // any of them cuts the file. The wrapper owns the inner file.
    std::unique_ptr<kernel::OpenFile> open(WideStringView path,
                                           kernel::FileAccess access) override {
        return std::make_unique<File>(inner_.open(path, access), *this);
    }
    // Attribute calls pass straight through, so the only thing that triggers the cut is length().
    std::optional<std::uint32_t> attributes(WideStringView path) override {
        return inner_.attributes(path);
    }
    bool set_attributes(WideStringView path, std::uint32_t attributes) override {
        return inner_.set_attributes(path, attributes);
    }

  private:
    class File final : public kernel::OpenFile {
      public:
        File(std::unique_ptr<kernel::OpenFile> inner, ShrinkingFileSystem& fs)
            : inner_(std::move(inner)), fs_(fs) {}
        // Returns the length measured before the cut, so the caller holds a stale size. In the
        // test, the caller sees 5000 while the disk now holds 2000 bytes. The cut happens only
        // once per file system, since `cut_` is shared.
        std::uint64_t length() override {
            const std::uint64_t length = inner_->length();
            if (!fs_.cut_) {
                fs_.cut_ = true;
                EXPECT_EQ(::truncate(fs_.host_path_.c_str(), static_cast<off_t>(fs_.cut_to_)), 0);
            }
            return length;
        }
        std::string read_at(std::uint64_t offset, std::size_t size) override {
            return inner_->read_at(offset, size);
        }
        // Writes go to the file as it is after the cut, so a write at a stale offset past byte
        // 2000 would make the file longer again.
        void write_at(std::uint64_t offset, std::string_view bytes) override {
            inner_->write_at(offset, bytes);
        }
        void truncate(std::uint64_t length) override { inner_->truncate(length); }

      private:
        std::unique_ptr<kernel::OpenFile> inner_;
        // A reference back to the file system that made this file; it must outlive every File.
        ShrinkingFileSystem& fs_;
    };

    kernel::FileSystem& inner_;
    std::string host_path_;
    std::uint64_t cut_to_;
    // Set by the first length() call of any file opened here, so later calls leave the file alone.
    bool cut_ = false;
};

// The three control members under test; run() and name_of() switch over them.
enum class Member { Open, SetTitle, DeleteAllTags };

struct FaultCase {
    const char* name;
    Member member;
    bool tagged;  // the file ends in a tag
    // Applied to the FaultyFileSystem's faults after start(), so the control sets itself up
    // without faults.
    std::function<void(FaultyFileSystem::Faults&)> fault;
    // The one line the sink must log when the member fails.
    const char* report;
};

// Makes gtest print a case by its name instead of dumping the struct's bytes, std::function
// included.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const char* name_of(Member member) {
    switch (member) {
        case Member::Open:
            return "Open";
        case Member::SetTitle:
            return "SetTitle";
        case Member::DeleteAllTags:
            return "DeleteAllTags";
    }
    return "";
}

void PrintTo(Member member, std::ostream* os) {
    *os << name_of(member);
}

// Reports as the RecordingSink logs them: the event name, the code, then the text.
constexpr char kInvalidFile[] = "ReturnError 22001 Invalid MP3 file";
constexpr char kCannotSetTag[] = "ReturnError 22011 Unable to set tag";
constexpr char kCannotDeleteTags[] = "ReturnError 22010 Unable to delete tags";

// 5000 bytes of 0x55. When `tagged` is true, the last 128 bytes become a tag block at offset 4872.
// It starts with "TAG", then "Old title", padded with spaces to 128.
std::string file_bytes(bool tagged) {
    std::string bytes(5000, '\x55');
    if (tagged) {
        std::string tag = "TAGOld title";
        tag.resize(128, ' ');
        bytes.replace(bytes.size() - 128, 128, tag);
    }
    return bytes;
}

// Returns the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A control whose files go through `files`, with a scripted engine.
class ControlOnFiles : public ::testing::Test {
  protected:
    // mkdtemp fills in the XXXXXX in place, so each test gets its own directory, and the
    // destructor removes it with everything in it.
    ControlOnFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "control-faults-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "song.mp3";
    }
    ~ControlOnFiles() override { std::filesystem::remove_all(dir); }

    // Must run before run(). It builds the control over `files`, connects the sink, then
    // initializes.
    void start(kernel::FileSystem& files) {
        player = std::make_unique<TunebrixPlayer>(
            PlayerServices{&container, &engine, &files, &multimedia});
        player->connection_point().Advise(sink);
        player->Initialize();
        player->InitProperties();
    }

    // Calls one member on `path`. The member returns nothing, so a failure shows only as a line in
    // `sink.log`.
    void run(Member member) {
        WideString p = widen_utf8(path.string());
        WideString title = u"New";
        switch (member) {
            case Member::Open:
                return player->MP3Open(p);
            case Member::SetTitle:
                return player->MP3SetTitle(p, title);
            case Member::DeleteAllTags:
                return player->MP3DeleteAllTags(p);
        }
    }

    // What the member leaves in a tagged file when it succeeds.
    static std::string done_by(Member member, const std::string& before) {
        std::string after = before;
        if (member == Member::SetTitle) after.replace(after.size() - 125, 30, padded("New"));
        if (member == Member::DeleteAllTags) after.replace(after.size() - 125, 124, padded(""));
        return after;
    }
    // Gives a 30-byte field for a title, or 124 spaces for empty text.
    static std::string padded(const std::string& text) {
        std::string field = text;
        field.resize(text.empty() ? 124 : 30, ' ');
        return field;
    }

    ScopedSystemDirectory system_directory;
    FakeContainer container;
    FakeEngine engine;
    multimedia::FakeMixer mixer;
    // Members are built in the order they are declared, and `multimedia` takes `mixer`, so `mixer`
    // must be declared first.
    multimedia::Multimedia multimedia{mixer};
    RecordingSink sink;
    std::unique_ptr<TunebrixPlayer> player;
    std::filesystem::path dir;
    std::filesystem::path path;
};

class InjectedFault : public ControlOnFiles, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFault, ReportsKeepsTheFileAndWorksOnceTheFaultIsGone) {
    const FaultCase& c = GetParam();
    const std::string before = file_bytes(c.tagged);
    std::ofstream(path, std::ios::binary) << before;
    FaultyFileSystem files(kernel::real_file_system());
    start(files);
    // The fault is set only now, after start(), so the control's own setup ran on a sound file
    // system.
    c.fault(files.faults);

    run(c.member);
    EXPECT_EQ(sink.log, std::vector<std::string>{c.report});
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(player->state().IsOpen, VariantBool::False);
    // Every open, for reading or for writing, must be matched by a "close" in the log, even on the
    // failing path.
    const auto opened = std::count(files.log.begin(), files.log.end(), "open read") +
                        std::count(files.log.begin(), files.log.end(), "open read_write");
    EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "close"), opened)
        << "every file opened is closed";

    // Clears every fault, so the second run shows that the member works on the same file.
    files.faults = {};
    sink.log.clear();
    run(c.member);
    EXPECT_TRUE(sink.log.empty());
    // Only the disk-full case uses an untagged file, and what SetTitle appends there is not
    // checked.
    if (c.tagged) {
        EXPECT_EQ(read_file(path), done_by(c.member, before));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InjectedFault,
    ::testing::Values(FaultCase{"OpenCannotReadTheFile", Member::Open, true,
                                [](auto& f) { f.fail_open_call = 1; }, kInvalidFile},
                      FaultCase{"SetTitleCannotOpen", Member::SetTitle, true,
                                [](auto& f) { f.fail_open_for_writing = true; }, kCannotSetTag},
                      FaultCase{"SetTitleWriteFails", Member::SetTitle, true,
                                [](auto& f) { f.fail_writes = true; }, kCannotSetTag},
                      FaultCase{"SetTitleDiskFullWhileAppendingTheTag", Member::SetTitle, false,
                                [](auto& f) { f.disk_capacity = 5064; }, kCannotSetTag},
                      FaultCase{"SetTitleAttributesUnreadable", Member::SetTitle, true,
                                [](auto& f) { f.fail_attributes = true; }, kCannotSetTag},
                      FaultCase{"DeleteAllTagsCannotOpen", Member::DeleteAllTags, true,
                                [](auto& f) { f.fail_open_call = 1; }, kCannotDeleteTags},
                      FaultCase{"DeleteAllTagsWriteFails", Member::DeleteAllTags, true,
                                [](auto& f) { f.fail_writes = true; }, kCannotDeleteTags}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program cuts the file short between the control's length and its
// read: the member reports, and writes nothing past the new end.
class CutBehindTheBack : public ControlOnFiles, public ::testing::WithParamInterface<Member> {};

// After the cut, the tag that sat at offset 4872 is gone. The file must equal its first 2000
// bytes, so nothing may change inside them and no write may extend the file past them.
TEST_P(CutBehindTheBack, ReportsAndWritesNothing) {
    const std::string before = file_bytes(true);
    std::ofstream(path, std::ios::binary) << before;
    ShrinkingFileSystem files(kernel::real_file_system(), path.string(), 2000);
    start(files);
    run(GetParam());
    // Each member has its own report; which one is expected is chosen from the parameter.
    const char* report = GetParam() == Member::Open       ? kInvalidFile
                         : GetParam() == Member::SetTitle ? kCannotSetTag
                                                          : kCannotDeleteTags;
    EXPECT_EQ(sink.log, std::vector<std::string>{report});
    EXPECT_EQ(read_file(path), before.substr(0, 2000));
}

// Each instance is named after its member through name_of().
INSTANTIATE_TEST_SUITE_P(Members, CutBehindTheBack,
                         ::testing::Values(Member::Open, Member::SetTitle, Member::DeleteAllTags),
                         [](const auto& info) { return std::string(name_of(info.param)); });

}  // namespace
}  // namespace tunebrix
