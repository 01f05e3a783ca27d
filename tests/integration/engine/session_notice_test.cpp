// A session's end notice and queue. The notice's descriptor becomes readable
// when a play ends by itself, fails or is stopped, or a queued file starts,
// and the take tells which and drains it. A queue of files of one format is
// one stream: into a WAV file, sample for sample mpg123's decodes joined; on
// the private sound server, one sink input, and a file of another rate opens
// a second. The stop plays into the sound server, so that the play is still
// running when it comes.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <set>

#include "tests/unit/decoder/engine_test_support.h"

namespace tunebrix::engine_test {
namespace {

struct SessionDeleter {
    void operator()(TunebrixSession* session) const { SessionDestroy(session); }
};
using Session = std::unique_ptr<TunebrixSession, SessionDeleter>;

// Files of this process cannot grow beyond `bytes` while the object lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    sighandler_t previous_handler_ = SIG_DFL;
};

bool readable(int fd, int timeout_ms) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, timeout_ms) == 1;
}

enum class Ending { by_itself, by_failure, by_stop };

struct Case {
    const char* name;
    Ending ending;
    int32_t expected;
};

class SessionNotice : public EngineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SessionNotice, TellsHowThePlayEnded) {
    const Case& c = GetParam();
    Session session(SessionCreate());
    ASSERT_NE(session, nullptr);
    const int fd = SessionEndNotice(session.get());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(SessionEndNotice(session.get()), fd) << "one descriptor for the session's life";
    EXPECT_FALSE(readable(fd, 0)) << "nothing has happened yet";
    EXPECT_EQ(SessionTakeNotice(session.get()), 0);

    ASSERT_NE(SessionOpen(session.get(), media("cbr128.mp3").c_str()), 0);
    if (c.ending != Ending::by_stop) {
        ASSERT_NE(SessionSetOutputDevice(session.get(), 2, out("out.wav").c_str()), 0);
    }
    int16_t flag = -1;
    {
        // Room for the header and part of a frame: the play fails on its way.
        std::optional<FileSizeLimit> disk;
        if (c.ending == Ending::by_failure) disk.emplace(44 + 3);
        ASSERT_EQ(SessionPlay(session.get(), 0, 0, &flag), 0);
        if (c.ending == Ending::by_stop) {
            EXPECT_FALSE(readable(fd, 0)) << "the play runs";
            ASSERT_NE(SessionStop(session.get()), 0);
        }
        ASSERT_TRUE(readable(fd, 20'000)) << c.name;
    }
    EXPECT_EQ(SessionTakeNotice(session.get()), c.expected) << c.name;
    EXPECT_FALSE(readable(fd, 0)) << "the take drains the descriptor";
    EXPECT_EQ(SessionTakeNotice(session.get()), 0);

    // The Stop after an end by itself is no news.
    if (c.ending != Ending::by_stop) {
        EXPECT_NE(SessionStop(session.get()), 0);
    }
    EXPECT_FALSE(readable(fd, 0));
}

INSTANTIATE_TEST_SUITE_P(Endings, SessionNotice,
                         ::testing::Values(Case{"end", Ending::by_itself, TUNEBRIX_NOTICE_ENDED},
                                           Case{"failure", Ending::by_failure,
                                                TUNEBRIX_NOTICE_FAILED},
                                           Case{"stop", Ending::by_stop, TUNEBRIX_NOTICE_STOPPED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionNoticeWithoutSession, AnswersAsNoPlayer) {
    EXPECT_EQ(SessionEndNotice(nullptr), -1);
    EXPECT_EQ(SessionTakeNotice(nullptr), -1);
    EXPECT_EQ(SessionQueue(nullptr, "a.mp3"), 0);
}

// mpg123's own decode of `file`.
std::optional<Wav> mpg123_decode(const std::string& file, const std::string& wav) {
    const std::string command = "mpg123 -q -w '" + wav + "' '" + file + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return read_wav(wav);
}

// The sink inputs of the sound server now.
std::set<std::string> sink_inputs() {
    std::set<std::string> ids;
    FILE* list = ::popen("pactl list short sink-inputs", "r");
    if (list == nullptr) return ids;
    char line[512];
    while (std::fgets(line, sizeof line, list) != nullptr) {
        ids.insert(std::string(line).substr(0, std::string(line).find('\t')));
    }
    ::pclose(list);
    return ids;
}

class Queue : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        session_.reset(SessionCreate());
        ASSERT_NE(session_, nullptr);
    }
    // Opens `first`, queues `rest` and plays them all, into `wav` or the
    // sound server ("" for it); waits for the end and answers the take of the
    // notice, with the sink inputs seen while it played.
    int32_t play_queue(const std::string& first, const std::vector<std::string>& rest,
                       const std::string& wav, std::set<std::string>* streams = nullptr) {
        TunebrixSession* s = session_.get();
        EXPECT_NE(SessionOpen(s, media(first).c_str()), 0);
        EXPECT_NE(SessionSetOutputDevice(s, wav.empty() ? 0 : 2, wav.c_str()), 0);
        for (const std::string& file : rest) EXPECT_EQ(SessionQueue(s, media(file).c_str()), 1);
        EXPECT_EQ(SessionPlay(s, 0, 0, &flag_), 0);
        int32_t taken = 0;
        while (!(taken & (TUNEBRIX_NOTICE_ENDED | TUNEBRIX_NOTICE_FAILED))) {
            if (streams != nullptr) {
                for (const std::string& id : sink_inputs()) streams->insert(id);
            }
            if (!readable(SessionEndNotice(s), streams != nullptr ? 100 : 20'000) &&
                streams == nullptr) {
                ADD_FAILURE() << "no end";
                break;
            }
            const int32_t now = SessionTakeNotice(s);
            taken = ((taken | now) & 0xff) + (taken & ~0xff) + (now & ~0xff);  // counts add up
        }
        return taken;
    }

    std::unique_ptr<TunebrixSession, SessionDeleter> session_;
    int16_t flag_ = -1;
};

TEST_F(Queue, OfOneFormatIntoAWavIsTheDecodesJoined) {
    const std::vector<std::string> files = {"cbr128.mp3", "stereo.mp3", "dual.mp3"};
    std::vector<int16_t> joined;
    for (const std::string& file : files) {
        const std::optional<Wav> decode = mpg123_decode(media(file), out(file + ".wav"));
        ASSERT_TRUE(decode) << file;
        joined.insert(joined.end(), decode->samples.begin(), decode->samples.end());
    }

    const int32_t taken = play_queue(files[0], {files[1], files[2]}, out("queue.wav"));
    EXPECT_EQ(taken & 0xff, TUNEBRIX_NOTICE_ENDED | TUNEBRIX_NOTICE_TRACK_CHANGED);
    EXPECT_EQ(TUNEBRIX_NOTICE_TRACKS(taken), 2);
    EXPECT_EQ(SessionGetPlayerMode(session_.get()), 2);
    EXPECT_EQ(low_byte(flag_), 1u);

    const std::optional<Wav> wav = read_wav(out("queue.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 44100u);
    ASSERT_EQ(wav->samples.size(), joined.size());
    EXPECT_TRUE(wav->samples == joined) << "not sample for sample";

    // The last file is the session's now, heard to its end.
    const int32_t last_length = SessionGetLength(session_.get());
    EXPECT_EQ(SessionGetCurrentPos(session_.get()), last_length);
    EXPECT_NE(SessionStop(session_.get()), 0);
    EXPECT_EQ(SessionGetLength(session_.get()), last_length);
    EXPECT_EQ(SessionTakeNotice(session_.get()), 0) << "the Stop after the end is no news";
}

// A WAV file takes one format: the play ends before a file of another rate.
TEST_F(Queue, IntoAWavEndsBeforeAnotherFormat) {
    const std::optional<Wav> first = mpg123_decode(media("cbr128.mp3"), out("first.wav"));
    ASSERT_TRUE(first);
    const int32_t taken = play_queue("cbr128.mp3", {"mpeg2.mp3", "stereo.mp3"}, out("q.wav"));
    EXPECT_EQ(taken, TUNEBRIX_NOTICE_ENDED);
    const std::optional<Wav> wav = read_wav(out("q.wav"));
    ASSERT_TRUE(wav);
    EXPECT_TRUE(wav->samples == first->samples);
    EXPECT_EQ(SessionGetFrequency(session_.get()), 44100);
}

TEST_F(Queue, OfOneFormatIsOneStreamOnTheSoundServer) {
    std::set<std::string> streams;
    const int32_t taken = play_queue("cbr128.mp3", {"stereo.mp3", "dual.mp3"}, "", &streams);
    EXPECT_EQ(taken & 0xff, TUNEBRIX_NOTICE_ENDED | TUNEBRIX_NOTICE_TRACK_CHANGED);
    EXPECT_EQ(TUNEBRIX_NOTICE_TRACKS(taken), 2);
    EXPECT_EQ(streams.size(), 1u);
}

TEST_F(Queue, AnotherRateOpensASecondStreamAndPlaysOn) {
    std::set<std::string> streams;
    const int32_t taken = play_queue("cbr128.mp3", {"mpeg2.mp3"}, "", &streams);
    EXPECT_EQ(taken & 0xff, TUNEBRIX_NOTICE_ENDED | TUNEBRIX_NOTICE_TRACK_CHANGED);
    EXPECT_EQ(streams.size(), 2u);
    EXPECT_EQ(SessionGetFrequency(session_.get()), 22050) << "the last file is the session's";
    EXPECT_EQ(SessionGetEndError(session_.get()), 0);
}

// Stop clears the queue: the next play is the open file alone.
TEST_F(Queue, StopClearsIt) {
    TunebrixSession* s = session_.get();
    ASSERT_NE(SessionOpen(s, media("cbr128.mp3").c_str()), 0);
    ASSERT_EQ(SessionQueue(s, media("stereo.mp3").c_str()), 1);
    EXPECT_EQ(SessionQueue(s, "/nonexistent.mp3"), 0);
    SessionStop(s);  // 0: no play ran; the queue goes all the same
    const int32_t taken = play_queue("cbr128.mp3", {}, out("alone.wav"));
    EXPECT_EQ(taken, TUNEBRIX_NOTICE_ENDED);
    const std::optional<Wav> wav = read_wav(out("alone.wav"));
    const std::optional<Wav> first = mpg123_decode(media("cbr128.mp3"), out("first.wav"));
    ASSERT_TRUE(wav && first);
    EXPECT_TRUE(wav->samples == first->samples);
}

}  // namespace
}  // namespace tunebrix::engine_test
