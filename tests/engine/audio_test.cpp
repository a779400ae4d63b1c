/*
 * Checks audio playback without a sound device, by stepping a world in frames of 0.1 s and asking
 * the sources what they are playing. Starts and stops are also recorded as events in one queue
 * shared by all sources; DrainEvents hands them over and empties it, which is why tests drain it
 * before the part they want to examine. The last test leaves the world aside and reads clip
 * lengths from small WAV files written on the spot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

using Kind = AudioEvent::Kind;

// Reduces events to their kinds, so that their order and number can be compared in a single check.
std::vector<Kind> Kinds(const std::vector<AudioEvent>& events)
{
    std::vector<Kind> out;
    for (const auto& e : events)
        out.push_back(e.kind);
    return out;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAudioComponents();
        // All times below follow from this step: three frames are 0.3 s, ten are one second.
        world.SetFixedDeltaTime(0.1f);
        world.CreateScene("Test");
        // The queue is static and may hold events of an earlier test.
        AudioSource::DrainEvents();
    }
    // The clip is set after the component has joined an active object, which does not start it.
    // Tests that want the clip to play call Play themselves.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool loop = false)
    {
        auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
    World world;
    // Clips made from a length alone need no file. The music lasts ten frames and the pop three.
    std::shared_ptr<AudioClip> music = AudioClip::WithLength("music", 1.0f);
    std::shared_ptr<AudioClip> pop = AudioClip::WithLength("pop", 0.3f);
};

TEST_F(AudioTest, OneShotLayersOverALoopingClipAndStopEndsBoth)
{
    auto* s = MakeSource(music, true);
    s->Play();
    s->PlayOneShot(pop, 0.5f);
    // A null clip is ignored: the count below stays at 1 and no event is recorded for it.
    s->PlayOneShot(nullptr); // plays nothing
    EXPECT_EQ(s->oneShotCount(), 1);
    world.RunFrames(3);
    EXPECT_EQ(s->oneShotCount(), 0); // 0.3 s are over
    EXPECT_TRUE(s->isPlaying());
    world.RunFrames(9); // 1.2 s: the loop came round
    EXPECT_TRUE(s->isPlaying());
    // Twelve frames are 1.2 s, and one full pass of the 1.0 s clip is taken off, leaving 0.2 s.
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);

    s->PlayOneShot(pop);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 0);
    world.Step();
    EXPECT_FALSE(s->isPlaying());

    auto events = AudioSource::DrainEvents();
    // Neither the end of a one-shot nor the loop's return to the start leaves an event, and Stop
    // records one event although it ended both the clip and a one-shot.
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::Play, Kind::OneShot, Kind::OneShot, Kind::Stop}));
    EXPECT_EQ(events[0].clip, music);
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[1].volumeScale, 0.5f);
    for (const auto& e : events)
        EXPECT_EQ(e.sourceId, s->GetInstanceID());
    // The drain above took everything.
    EXPECT_TRUE(AudioSource::DrainEvents().empty());
}

TEST_F(AudioTest, ClipThatDoesNotLoopStopsAtItsLength)
{
    auto* s = MakeSource(AudioClip::WithLength("half", 0.5f));
    s->Play();
    // Four frames reach 0.4 s of 0.5 s; the fifth brings the clip to its end and sets the time
    // back to zero.
    world.RunFrames(4);
    EXPECT_TRUE(s->isPlaying());
    world.Step(); // five frames of 0.1 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    // A one-shot alone keeps the source playing until it ends.
    s->PlayOneShot(pop);
    EXPECT_TRUE(s->isPlaying());
    world.RunFrames(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsTimeAndChangingTheClipEndsIt)
{
    auto* s = MakeSource(music);
    s->Play();
    world.RunFrames(2);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // Half a second passes while paused, yet the time continues from the 0.2 s reached before.
    world.RunFrames(5);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2f, 1e-5f);

    s->PlayOneShot(pop);
    // Clears the Play and one-shot events, so that the next drain shows just what SetClip caused.
    AudioSource::DrainEvents();
    s->SetClip(nullptr);
    EXPECT_TRUE(s->isPlaying()); // the one-shot plays on
    // Losing the clip is reported as EndClip and not as Stop, because the one-shot continues.
    EXPECT_EQ(Kinds(AudioSource::DrainEvents()), (std::vector<Kind>{Kind::EndClip}));
    s->Play(); // no clip: nothing
    // The pop started before the clip was taken away, and no frame has run since, so it needs its
    // full three frames.
    world.RunFrames(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeAndDisablingStopsPlayback)
{
    // Built the way a scene file or a run-time set-up does it: fields first, then shown.
    auto* holder = world.CreateObject("Holder");
    // Deactivated before the source is added; otherwise the source would wake up before it has a
    // clip.
    holder->SetActive(false);
    auto* awake = holder->AddComponent<AudioSource>();
    awake->SetClip(music);
    auto* quiet = world.CreateObject("Quiet", holder)->AddComponent<AudioSource>();
    quiet->SetClip(music);
    quiet->SetPlayOnAwake(false);
    EXPECT_FALSE(awake->isPlaying());
    quiet->Play(); // inactive: cannot play
    EXPECT_FALSE(quiet->isPlaying());
    // The list holds active, enabled sources, so neither of these two is in it yet.
    EXPECT_TRUE(AudioSource::All().empty());

    holder->SetActive(true);
    EXPECT_TRUE(awake->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    // Parent before child, as the exact comparison demands.
    EXPECT_EQ(AudioSource::All(), (std::vector<AudioSource*>{awake, quiet}));

    awake->PlayOneShot(pop);
    awake->SetEnabled(false);
    EXPECT_FALSE(awake->isPlaying());
    // Disabling cuts one-shots too, not just the clip.
    EXPECT_EQ(awake->oneShotCount(), 0);
    EXPECT_EQ(AudioSource::All(), (std::vector<AudioSource*>{quiet}));
    awake->SetEnabled(true); // shown again: plays again
    EXPECT_TRUE(awake->isPlaying());

    quiet->Play();
    // Switching off the parent also silences the source on its child.
    holder->SetActive(false);
    EXPECT_FALSE(awake->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    world.DestroyImmediate(holder);
    EXPECT_TRUE(AudioSource::All().empty());
}

TEST_F(AudioTest, FieldsFromFilesAndTheListener)
{
    const ComponentType* type = ComponentRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto* s = MakeSource(nullptr);
    // This is the route a value from a scene file takes. Out-of-range volume is clamped to 1 and
    // still counts as read, so the call returns true.
    ASSERT_TRUE(type->FindField("volume")->read(*s, 2.5, {}));
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    ASSERT_TRUE(type->FindField("playOnAwake")->read(*s, false, {}));
    EXPECT_FALSE(s->playOnAwake());
    s->SetVolume(-1);
    EXPECT_FLOAT_EQ(s->volume(), 0.0f);

    AudioListener::SetVolume(1.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    // The listener's volume is static and would carry over into later tests.
    AudioListener::SetVolume(1);
}

// A RIFF/WAVE file: 16-bit mono at 8000 Hz; `declared` is what the data chunk's size says.
void WriteWav(const std::string& path, std::uint32_t dataBytes, std::uint32_t declared, bool withFmt = true)
{
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian, so the bytes are written one by one, lowest first, whatever
    // the host's order: 8000 is 0x1F40 and goes out as 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVE", 4);
    out.write("LIST", 4); // a chunk to skip, of odd size (padded)
    // The size says 3 but 4 bytes follow, since the pad byte is not counted. A reader that skips
    // just 3 would be one byte off for all later chunks.
    u32(3);
    out.write("abc\0", 4);
    if (withFmt) {
        out.write("fmt ", 4);
        u32(16);
        u16(1);        // PCM
        u16(1);        // mono
        u32(8000);     // samples per second
        u32(16000);    // bytes per second
        // Bytes per sample frame, then bits per sample: one channel of 16 bits is 2 bytes, which
        // at 8000 samples gives the 16000 above.
        u16(2);
        u16(16);
    }
    out.write("data", 4);
    // May differ from the number of bytes that really follow.
    u32(declared);
    std::string body(dataBytes, '\0');
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

TEST(AudioClipTest, LengthFromAWavHeaderOrNullWithOneLine)
{
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* file;
        std::uint32_t bytes;
        std::uint32_t declared;
        bool fmt;
        float length; // < 0: no clip
    };
    // At 16000 bytes per second, 8000 bytes last 0.5 s and 4000 last 0.25 s. Where the declared
    // size exceeds what is in the file, the bytes present decide the length.
    const std::vector<Case> cases = {
        {"half.wav", 8000, 8000, true, 0.5f},
        {"streamed.wav", 4000, 0xFFFFFFFFu, true, 0.25f}, // size unknown when written
        {"short.wav", 4000, 8000, true, 0.25f},           // cut off: what is there plays
        {"nofmt.wav", 4000, 4000, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + c.file;
        WriteWav(path, c.bytes, c.declared, c.fmt);
        LogCapture log;
        auto clip = AudioClip::FromFile(path);
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_EQ(log.lines().size(), 1u);
        } else {
            ASSERT_NE(clip, nullptr);
            EXPECT_FLOAT_EQ(clip->length(), c.length);
            EXPECT_EQ(clip->filePath(), path);
            EXPECT_EQ(clip->name(), std::filesystem::path(c.file).stem().string());
            EXPECT_TRUE(log.lines().empty());
        }
        std::filesystem::remove(path);
    }

    {
        const std::string path = dir + "noise.ogg";
        // The temporary stream is destroyed at the end of the statement, so the file is written
        // and closed before it is read.
        std::ofstream(path, std::ios::binary) << "OggS and then some";
        LogCapture log;
        EXPECT_EQ(AudioClip::FromFile(path), nullptr);
        EXPECT_EQ(AudioClip::FromFile(dir + "missing.wav"), nullptr);
        // One line for the file that is no WAV and one for the file that is absent.
        EXPECT_EQ(log.lines().size(), 2u);
        std::filesystem::remove(path);
    }

    // A negative length becomes zero.
    auto only = AudioClip::WithLength("tick", -3);
    EXPECT_FLOAT_EQ(only->length(), 0.0f);
    EXPECT_TRUE(only->filePath().empty());
}

} // namespace
