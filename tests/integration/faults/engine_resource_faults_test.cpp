// The engine when the process runs out of threads or memory: the C functions
// answer their failure values (no C++ exception reaches the caller), a play
// that cannot start leaves the file open and the player usable, and a failure
// on the play thread ends that play by itself instead of the process.
//
// This program replaces pthread_create and the global operator new with
// versions that can be told to fail; everything else runs for real.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <thread>

#include "tests/unit/decoder/engine_test_support.h"

namespace {

std::atomic<bool> g_refuse_threads = false;
// Allocations of at least this many bytes fail (0: none fail), on every
// thread or, with g_spared_thread set, on every other thread.
std::atomic<std::size_t> g_fail_from_bytes = 0;
std::atomic<pthread_t> g_spared_thread{};
std::atomic<bool> g_spare_one_thread = false;

void* allocate(std::size_t size) {
    const std::size_t limit = g_fail_from_bytes;
    const bool spared = g_spare_one_thread && pthread_equal(pthread_self(), g_spared_thread) != 0;
    if (limit != 0 && size >= limit && !spared) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (g_refuse_threads) return EAGAIN;  // as under a process limit
    return real(thread, attr, start, arg);
}

// Every form the program may call, so that each allocation and its release
// meet in malloc and free (also under the sanitizers, which replace them too).
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace tunebrix::engine_test {
namespace {

// Sets a failure for the life of the object.
struct RefusedThreads {
    RefusedThreads() { g_refuse_threads = true; }
    ~RefusedThreads() { g_refuse_threads = false; }
};

struct FailingAllocations {
    // `other_threads_only`: the calling thread still allocates.
    FailingAllocations(std::size_t from_bytes, bool other_threads_only) {
        g_spared_thread = pthread_self();
        g_spare_one_thread = other_threads_only;
        g_fail_from_bytes = from_bytes;
    }
    ~FailingAllocations() {
        g_fail_from_bytes = 0;
        g_spare_one_thread = false;
    }
};

// The decoder's read buffer is the largest block the engine allocates itself.
constexpr std::size_t kLargeBlock = 64 * 1024;

class EngineResourceFaults : public EngineTest {
  protected:
    // Opens the file for a conversion into a WAV file; no sound server takes
    // part, so the threads and the memory are the engine's own.
    void open_for_conversion(const std::string& file) {
        ASSERT_NE(open_file(media(file)), 0);
        ASSERT_NE(SetOutputDevice(2, out("out.wav").c_str()), 0);
    }

    int16_t flag_ = -1;
};

TEST_F(EngineResourceFaults, ARefusedPlayThreadFailsPlayAndLeavesAWorkingPlayer) {
    open_for_conversion("cbr128.mp3");
    {
        const RefusedThreads refused;
        EXPECT_NE(Play(0, 0, &flag_), 0) << "a play that cannot start fails";
    }
    EXPECT_EQ(GetPlayerMode(), 1) << "the file stays open, not playing";
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), EAGAIN) << "why the play did not start";
    // The calls that need a play thread find none and answer as without a play.
    EXPECT_EQ(Pause(0), 0);
    EXPECT_EQ(Seek(500), 0);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(GetPlayerMode(), 1);

    // The player goes on: another file opens, and plays to its end.
    ASSERT_NE(open_file(media("stereo.mp3")), 0);
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    EXPECT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(read_wav(out("out.wav"))->frames(), 88200u);
}

TEST_F(EngineResourceFaults, NoMemoryOnThePlayThreadEndsThePlayByItself) {
    open_for_conversion("cbr128.mp3");
    {
        const FailingAllocations failing(kLargeBlock, /*other_threads_only=*/true);
        ASSERT_EQ(Play(0, 0, &flag_), 0);
        EXPECT_EQ(wait_while_mode(3), 2);
    }
    EXPECT_EQ(low_byte(flag_), 1u) << "a play that fails ends by itself";
    EXPECT_EQ(GetEndError(), ENOMEM) << "and as a failure, not as a finished play";
    ASSERT_NE(Stop(), 0);
    ASSERT_EQ(Play(0, 0, &flag_), 0);
    EXPECT_EQ(wait_while_mode(3), 2);
    EXPECT_EQ(GetEndError(), 0);
    EXPECT_EQ(read_wav(out("out.wav"))->frames(), 88200u);
}

TEST_F(EngineResourceFaults, NoMemoryInTheCallsGivesTheirFailureValues) {
    {
        const FailingAllocations failing(kLargeBlock, /*other_threads_only=*/false);
        EXPECT_EQ(open_file(media("cbr128.mp3")), 0);
    }
    EXPECT_EQ(GetPlayerMode(), 0);
    open_for_conversion("cbr128.mp3");
    {
        const FailingAllocations failing(kLargeBlock, /*other_threads_only=*/false);
        EXPECT_NE(Play(0, 0, &flag_), 0);
    }
    EXPECT_EQ(GetPlayerMode(), 1);
    EXPECT_EQ(low_byte(flag_), 1u);
    EXPECT_EQ(GetEndError(), ENOMEM);
    EXPECT_FALSE(std::filesystem::exists(out("out.wav"))) << "no empty WAV file is left";

    ASSERT_NE(deinit(), 0);
    {
        const FailingAllocations failing(1, /*other_threads_only=*/false);
        EXPECT_EQ(init(), 0) << "no player without memory for it";
    }
    EXPECT_EQ(GetPlayerMode(), -1);
    EXPECT_NE(init(), 0);
    EXPECT_EQ(GetPlayerMode(), 0);
}

}  // namespace
}  // namespace tunebrix::engine_test
