// The queue's next row under each play order: HasFollowing answers as
// Following then finds (what the media keys' CanGoNext shows), and a shuffle
// without repeat ends once every playable row has had its turn.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "hosts/qt/player/play_queue.h"

namespace tunebrix::testing_support {
namespace {

struct Case {
    const char* what;
    bool repeat, shuffle;
    std::vector<int> played;  // rows made current in turn; the last is current
    std::vector<int> broken;
    bool has_following;
};

TEST(PlayQueueOrder, HasFollowingAnswersAsFollowingFinds) {
    const Case cases[] = {
        {"in order, before the last row", false, false, {1}, {}, true},
        {"in order, at the last row", false, false, {0, 2}, {}, false},
        {"in order, at the last row, repeating", true, false, {2}, {}, true},
        {"in order, only broken rows after", false, false, {0}, {1, 2}, false},
        {"shuffle, one row not yet played", false, true, {0, 2}, {}, true},
        {"shuffle, every row played", false, true, {0, 2, 1}, {}, false},
        {"shuffle, the rest broken", false, true, {1}, {0, 2}, false},
        {"shuffle, every row played, repeating", true, true, {0, 2, 1}, {}, true},
        {"shuffle, repeating, nothing else playable", true, true, {1}, {0, 2}, false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        files << folder.filePath(name);
        std::ofstream(files.back().toStdString()) << std::string(4096, '\0');
    }
    for (const Case& c : cases) {
        qt::PlayQueue queue(nullptr);
        queue.Append(files);
        for (int row : c.broken) queue.MarkBroken(row, "broken");
        for (int row : c.played) queue.SetCurrent(row);
        EXPECT_EQ(queue.HasFollowing(c.repeat, c.shuffle), c.has_following) << c.what;
        const int next = queue.Following(c.repeat, c.shuffle);
        EXPECT_EQ(next >= 0, c.has_following) << c.what;
        if (next >= 0) {
            EXPECT_NE(next, queue.current()) << c.what;
            EXPECT_FALSE(queue.broken(next)) << c.what;
        }
    }
}

}  // namespace
}  // namespace tunebrix::testing_support
