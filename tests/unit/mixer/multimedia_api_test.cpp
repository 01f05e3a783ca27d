// The multimedia API's own checks, which the mixer routines rely on to fail
// where a real mixer would.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/multimedia/mixer_global_memory.h"
#include "platform/multimedia/mixer_multimedia.h"
#include "tests/unit/mixer/mixer_lines.h"

namespace tunebrix::multimedia {
namespace {

using namespace mixer::testing;

// Each ScopedGlobalBlock counts as one live block until its scope ends. Moves in and out are
// checked against the block's bounds and against freed or zero addresses.
TEST(GlobalMemory, BlocksAreZeroedBoundsCheckedAndFreedWithTheirScope) {
    const std::size_t before = LiveGlobalBlocks();
    BlockAddress freed_at = 0;
    {
        ScopedGlobalBlock block(8);
        ASSERT_NE(block.address(), 0u);
        EXPECT_EQ(LiveGlobalBlocks(), before + 1);
        freed_at = block.address();

        std::uint64_t bytes = 1;
        // New blocks start zeroed: reading all 8 bytes gives 0.
        ASSERT_TRUE(MoveFromBlock(&bytes, block.address(), 8));
        EXPECT_EQ(bytes, 0u);

        std::uint32_t word = 0xDEADBEEF;
        EXPECT_TRUE(MoveToBlock(block.address() + 4, &word, 4));
        // Offset 4 plus 4 bytes ends exactly at byte 8 and fits; offset 5 would end at byte 9.
        EXPECT_FALSE(MoveToBlock(block.address() + 5, &word, 4)) << "past the end";
        EXPECT_FALSE(MoveToBlock(0, &word, 4));
        std::uint32_t read = 0;
        ASSERT_TRUE(MoveFromBlock(&read, block.address() + 4, 4));
        EXPECT_EQ(read, word);
    }
    EXPECT_EQ(LiveGlobalBlocks(), before);
    std::uint32_t word = 0;
    // The address kept from the destroyed block is refused.
    EXPECT_FALSE(MoveFromBlock(&word, freed_at, 4)) << "freed";
    // One byte over kMaxGlobalBlockBytes yields address 0 and adds no live block.
    ScopedGlobalBlock too_big(kMaxGlobalBlockBytes + 1);
    EXPECT_EQ(too_big.address(), 0u);
    EXPECT_EQ(LiveGlobalBlocks(), before);
}

// Every test here sees a speakers line with a volume control and a wave-output line with a peak
// meter whose maximum is 32767.
class MultimediaApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake_.add_line(speakers_line({speaker_volume_control()}));
        fake_.add_line(wave_line({peak_meter_control(32767)}));
    }

    // Asks for the wave-output line by component type with the given mixer argument, structure
    // size and flags, and returns the raw result.
    MmResult line_info(std::uint32_t mixer, std::uint32_t size, std::uint32_t flags) {
        MixerLineA line{};
        line.cbStruct = size;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        return api_.mixerGetLineInfoA(mixer, &line, flags);
    }

    FakeMixer fake_;
    Multimedia api_{fake_};
};

TEST_F(MultimediaApiTest, MixerIsNamedByOpenHandleOrDeviceNumber) {
    std::uint32_t handle = 0;
    ASSERT_EQ(api_.mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_NOERROR);
    ASSERT_NE(handle, 0u);
    constexpr std::uint32_t kByType = MIXER_GETLINEINFOF_COMPONENTTYPE;
    // With MIXER_OBJECTF_MIXER the mixer argument may be an open handle or device number 0; device
    // 1 does not exist.
    EXPECT_EQ(line_info(handle, 168, MIXER_OBJECTF_MIXER | kByType), MMSYSERR_NOERROR);
    EXPECT_EQ(line_info(0, 168, MIXER_OBJECTF_MIXER | kByType), MMSYSERR_NOERROR);
    EXPECT_EQ(line_info(1, 168, MIXER_OBJECTF_MIXER | kByType), MMSYSERR_BADDEVICEID);
    // 168 is the size accepted for MixerLineA, so 164 gives MMSYSERR_INVALPARAM; an unknown flag
    // bit gives MMSYSERR_INVALFLAG.
    EXPECT_EQ(line_info(handle, 164, kByType), MMSYSERR_INVALPARAM);
    EXPECT_EQ(line_info(handle, 168, 0x10000000 | kByType), MMSYSERR_INVALFLAG);
    EXPECT_EQ(api_.mixerClose(handle), MMSYSERR_NOERROR);
    // Closing a second time reports an invalid handle.
    EXPECT_EQ(api_.mixerClose(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(line_info(handle, 168, MIXER_OBJECTF_MIXER | kByType), MMSYSERR_BADDEVICEID)
        << "a closed handle is no device number either";
}

TEST_F(MultimediaApiTest, LineInfoDescribesTheLine) {
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    ASSERT_EQ(api_.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(line.cbStruct, 168u);
    EXPECT_EQ(line.dwLineID, kWaveLineId);
    EXPECT_EQ(line.cControls, 1u);
    EXPECT_EQ(line.cChannels, 2u);
    EXPECT_STREQ(line.szName, "Wave Output");
    line.dwComponentType = 0x1234;
    // An unknown component type is reported as MIXERR_INVALLINE.
    EXPECT_EQ(api_.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
}

// A one-by-type lookup needs count 1, a record size of 152 and a block that holds that many bytes;
// the first case meets all three and each other case breaks one.
TEST_F(MultimediaApiTest, LineControlsNeedRoomForOneRecord) {
    struct Case {
        const char* what;
        std::uint32_t block_bytes, cbmxctrl, count;
        MmResult result;
    };
    const Case cases[] = {
        {"152-byte record", 152, 152, 1, MMSYSERR_NOERROR},
        {"148-byte block", 148, 152, 1, MMSYSERR_INVALPARAM},
        {"record size 148", 152, 148, 1, MMSYSERR_INVALPARAM},
        {"two controls", 304, 152, 2, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        ScopedGlobalBlock block(c.block_bytes);
        MixerLineControlsA controls{24,      kWaveLineId, MIXERCONTROL_CONTROLTYPE_PEAKMETER,
                                    c.count, c.cbmxctrl,  block.address()};
        EXPECT_EQ(api_.mixerGetLineControlsA(0, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE),
                  c.result)
            << c.what;
    }
    // After a successful lookup the block holds a full record, read back with MoveFromBlock.
    ScopedGlobalBlock block(152);
    MixerLineControlsA by_type{24, kWaveLineId, MIXERCONTROL_CONTROLTYPE_PEAKMETER,
                               1,  152,         block.address()};
    ASSERT_EQ(api_.mixerGetLineControlsA(0, &by_type, MIXER_GETLINECONTROLSF_ONEBYTYPE),
              MMSYSERR_NOERROR);
    MixerControlRecord record{};
    ASSERT_TRUE(MoveFromBlock(&record, block.address(), sizeof record));
    EXPECT_EQ(record.cbStruct, 152u);
    EXPECT_EQ(record.dwControlID, kPeakMeterId);
    EXPECT_EQ(record.lMinimum, -32768);
    EXPECT_EQ(record.lMaximum, 32767);
}

TEST_F(MultimediaApiTest, ControlDetailsCarryOneValueInABlock) {
    ScopedGlobalBlock block(4);
    std::int32_t value = -1234;
    ASSERT_TRUE(MoveToBlock(block.address(), &value, 4));
    // One channel with 4 bytes per value in a block: a set followed by a get returns the value
    // set.
    MixerControlDetails details{24, kSpeakerVolumeId, 1, 0, 4, block.address()};
    EXPECT_EQ(api_.mixerSetControlDetails(0, &details, 0), MMSYSERR_NOERROR);
    value = 0;
    EXPECT_EQ(api_.mixerGetControlDetailsA(0, &details, 0), MMSYSERR_NOERROR);
    ASSERT_TRUE(MoveFromBlock(&value, block.address(), 4));
    EXPECT_EQ(value, -1234);

    // Two channels, the unknown control 77 and block address 0 are each refused.
    MixerControlDetails two_channels{24, kSpeakerVolumeId, 2, 0, 4, block.address()};
    EXPECT_EQ(api_.mixerGetControlDetailsA(0, &two_channels, 0), MMSYSERR_INVALPARAM);
    MixerControlDetails unknown{24, 77, 1, 0, 4, block.address()};
    EXPECT_EQ(api_.mixerGetControlDetailsA(0, &unknown, 0), MIXERR_INVALCONTROL);
    MixerControlDetails no_block{24, kSpeakerVolumeId, 1, 0, 4, 0};
    EXPECT_EQ(api_.mixerGetControlDetailsA(0, &no_block, 0), MMSYSERR_INVALPARAM);
}

// With no lines and no aux devices, mixerOpen fails and zeroes the handle, while waveOutGetVolume
// fails and leaves the word untouched.
TEST(MultimediaApi, NothingOpensWithoutAMixer) {
    FakeMixer fake;
    Multimedia api(fake);
    std::uint32_t handle = 99;
    EXPECT_EQ(api.mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(handle, 0u);
    MixerLineA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    EXPECT_NE(api.mixerGetLineInfoA(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(api.auxGetNumDevs(), 0u);
    std::uint32_t word = 5;
    EXPECT_EQ(api.waveOutGetVolume(0, &word), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(word, 5u);
}

TEST(MultimediaApi, AuxCapsWritesOnlyTheBytesAskedFor) {
    FakeMixer fake;
    fake.add_aux_device("Master Volume with a very long product name", 0x12345678);
    Multimedia api(fake);
    AuxCapsA caps;
    // Filling with 'x' shows which bytes each call writes.
    std::memset(&caps, 'x', sizeof caps);
    // 8 bytes do not reach szPname. With 46 bytes the long product name is cut to 31 characters
    // plus a terminator.
    ASSERT_EQ(api.auxGetDevCapsA(0, &caps, 8), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.szPname[0], 'x');
    ASSERT_EQ(api.auxGetDevCapsA(0, &caps, 46), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Master Volume with a very long ");
    EXPECT_EQ(api.auxGetDevCapsA(1, &caps, 46), MMSYSERR_BADDEVICEID);
    std::uint32_t word = 0;
    // auxGetVolume returns the word given to add_aux_device unchanged.
    ASSERT_EQ(api.auxGetVolume(0, &word), MMSYSERR_NOERROR);
    EXPECT_EQ(word, 0x12345678u);
}

}  // namespace
}  // namespace tunebrix::multimedia
