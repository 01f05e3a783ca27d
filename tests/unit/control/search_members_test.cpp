/*
 * Tests MP3GetAllFiles and MP3CancelSearch on a temporary tree of three folders holding one x.mp3
 * each. A cancel issued from the container's on_pass hook, while a search runs, ends it with what
 * it has found; a cancel while nothing runs empties only the next search.
 */
#include <filesystem>
#include <fstream>

#include "player_fixture.h"

namespace tunebrix {
namespace {

using testing_support::PlayerTest;

class SearchMembersTest : public PlayerTest {
  protected:
    SearchMembersTest() {
        // The process id keeps this tree apart from that of another test process running at the
        // same time.
        root = std::filesystem::temp_directory_path() /
               ("tunebrix-search-" + std::to_string(::getpid()));
        for (const char* dir : {"a", "b", "c"}) {
            std::filesystem::create_directories(root / dir);
            std::ofstream(root / dir / "x.mp3") << "x";
        }
        CreateNew();
    }
    ~SearchMembersTest() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(SearchMembersTest, CancelFromTheMessageLoopKeepsWhatWasFound) {
    int passes = 0;
    container.on_pass = [&] {
        // Cancels on the second pass of the message loop, by which time one file has been found.
        if (++passes == 2) player.MP3CancelSearch();
    };
    WideString start = widen_utf8(root.string());
    const CollectionRef partial = player.MP3GetAllFiles(start);
    // The start argument is changed in place: a backslash is appended.
    EXPECT_EQ(start, widen_utf8(root.string()) + u"\\");
    EXPECT_EQ(partial->Count(), 1);

    container.on_pass = nullptr;
    WideString again = widen_utf8(root.string());
    const CollectionRef full = player.MP3GetAllFiles(again);
    EXPECT_EQ(full->Count(), 3);
    // The collection from the cancelled search is not refilled by the later one.
    EXPECT_EQ(partial->Count(), 1);  // the earlier result stays as it was
}

TEST_F(SearchMembersTest, CancelWithNoSearchRunningEmptiesOnlyTheNextSearch) {
    player.MP3CancelSearch();
    WideString start = widen_utf8(root.string());
    EXPECT_EQ(player.MP3GetAllFiles(start)->Count(), 0);
    EXPECT_EQ(player.MP3GetAllFiles(start)->Count(), 3);
}

}  // namespace
}  // namespace tunebrix
