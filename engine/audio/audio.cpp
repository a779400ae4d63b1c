/*
 * Tracks what each audio source is playing, moves it on by frame time, and turns starts, stops and
 * pauses into events on one bounded queue that DrainEvents empties. A source joins the shared list
 * in OnEnabled and leaves it in OnDisabled or its destructor. Play and PlayOneShot do nothing
 * until the component has been notified that it is enabled. OnFrame then advances the clip and the
 * one-shots. The list, the queue and the listener volume are shared by all sources without a lock,
 * so calls belong on one thread.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "engine/core/access.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Enough for many frames of busy play; a headless run with nobody draining stays bounded.
constexpr size_t MAX_QUEUED_EVENTS = 1024;

// Holds plain pointers and owns nothing; Unlist has to remove a source before it dies.
std::vector<AudioSource*>& Sources()
{
    static std::vector<AudioSource*> sources;
    return sources;
}

std::deque<AudioEvent>& Queue()
{
    static std::deque<AudioEvent> queue;
    return queue;
}

float listenerVolume = 1;

// Setters call this before std::clamp, because clamp hands a NaN straight back: every comparison
// with it is false.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Builds the value byte by byte, so the host's byte order doesn't matter: 44 AC 00 00 (hex) gives
// 0xAC44, or 44100.
std::uint32_t Le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Seconds of sound in a RIFF/WAVE file, from its "fmt " and "data" chunks; negative with a reason
// when the file is not one.
float WavLength(std::ifstream& in, std::uintmax_t fileSize, std::string& why)
{
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return -1;
    }
    // Stays 0 until a "fmt " chunk gives a rate, so the test in the data branch also rules out a
    // division by zero.
    std::uint32_t byteRate = 0;
    std::uintmax_t pos = 12;
    // NOTE: chunk sizes come from the file; every seek is bounded by the real size so a lying
    // header ends the walk instead of looping or reading far past the end.
    while (pos + 8 <= fileSize) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            break;
        std::uint32_t size = Le32(chunk + 4);
        std::uintmax_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[12];
            // Twelve bytes reach just past the byte rate at offset 8; 16-bit stereo at 44100 Hz
            // has 44100 * 4 = 176400 there.
            if (size < 12 || !in.read(reinterpret_cast<char*>(fmt), 12)) {
                why = "broken fmt chunk";
                return -1;
            }
            byteRate = Le32(fmt + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) {
                why = "no sample format before the data";
                return -1;
            }
            // Streamed files write 0 or 0xFFFFFFFF here; what the file holds is what plays.
            std::uintmax_t bytes = std::min<std::uintmax_t>(size, fileSize - body);
            if (size == 0 || size == 0xFFFFFFFFu)
                bytes = fileSize - body;
            return static_cast<float>(static_cast<double>(bytes) / byteRate);
        }
        // RIFF pads odd chunks to an even length: a size of 5 moves on by 6. The 8 header bytes
        // guarantee progress even for size 0.
        pos = body + size + (size & 1u);
    }
    why = "no data chunk";
    return -1;
}

} // namespace

// ---------------------------------------------------------------- clip

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path)
{
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    // A failed file_size returns the largest uintmax_t, which would leave WavLength without a real
    // bound, so ec is tested before the walk.
    if (ec || !in) {
        Log::Warning("AudioClip: cannot open \"" + path + "\"");
        return nullptr;
    }
    std::string why;
    float seconds = WavLength(in, size, why);
    // Only a negative value means failure; an empty data chunk gives a valid clip of length 0.
    if (seconds < 0) {
        Log::Warning("AudioClip: cannot read \"" + path + "\": " + why);
        return nullptr;
    }
    auto c = std::make_shared<AudioClip>();
    c->SetName(std::filesystem::path(path).stem().string());
    c->seconds = seconds;
    c->file = path;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::WithLength(std::string name, float seconds)
{
    auto c = std::make_shared<AudioClip>();
    c->SetName(std::move(name));
    c->seconds = std::max(0.f, Finite(seconds, 0));
    return c;
}

// ---------------------------------------------------------------- source

const std::vector<AudioSource*>& AudioSource::All() { return Sources(); }

std::vector<AudioEvent> AudioSource::DrainEvents()
{
    auto& q = Queue();
    std::vector<AudioEvent> out(std::make_move_iterator(q.begin()), std::make_move_iterator(q.end()));
    q.clear();
    return out;
}

void AudioSource::Emit(AudioEvent::Kind kind, std::shared_ptr<AudioClip> c, float scale)
{
    auto& q = Queue();
    // The oldest event goes first, so a late reader may meet a Stop whose Play was dropped.
    if (q.size() >= MAX_QUEUED_EVENTS)
        q.pop_front();
    // The loop flag is copied now; a later SetLoop doesn't alter an event already queued.
    q.push_back({kind, GetInstanceID(), std::move(c), scale, looping});
}

AudioSource::~AudioSource() { Unlist(); }

// The flag makes a second call harmless, as when the destructor follows OnDisabled. Erasing keeps
// the others in enabling order.
void AudioSource::Unlist()
{
    if (!listed)
        return;
    listed = false;
    std::erase(Sources(), this);
}

void AudioSource::OnEnabled()
{
    if (!listed) {
        Sources().push_back(this);
        listed = true;
    }
    if (playOnEnable && clipAsset)
        Play();
}

void AudioSource::OnDisabled()
{
    Stop();
    Unlist();
}

void AudioSource::Play()
{
    // OnEnabled has run: enabled on an active object, even before a scene runs its frames.
    if (!clipAsset || !ComponentAccess::Life(*this).enabledNotified)
        return;
    // One pause flag covers the clip and the one-shots, so a restart also lets held one-shots run
    // on, with no separate UnPause event.
    clipPlaying = true;
    paused = false;
    clipTime = 0;
    Emit(AudioEvent::Kind::Play, clipAsset);
}

void AudioSource::Stop()
{
    // Sampled before the state is cleared, so stopping a silent source queues nothing while
    // stopping a paused one still does.
    bool was = clipPlaying || !oneShots.empty();
    clipPlaying = false;
    paused = false;
    clipTime = 0;
    oneShots.clear();
    if (was)
        Emit(AudioEvent::Kind::Stop);
}

void AudioSource::Pause()
{
    // Refusing on a silent source keeps a rule: paused is true only while a clip or one-shot is in
    // progress.
    if (paused || (!clipPlaying && oneShots.empty()))
        return;
    paused = true;
    Emit(AudioEvent::Kind::Pause);
}

void AudioSource::UnPause()
{
    if (!paused)
        return;
    paused = false;
    Emit(AudioEvent::Kind::UnPause);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale)
{
    if (!c || !ComponentAccess::Life(*this).enabledNotified)
        return;
    float scale = std::max(0.f, Finite(volumeScale, 1));
    // The list takes its copy before c is moved into the event. On a paused source the new
    // one-shot waits for UnPause.
    oneShots.push_back({c, scale, 0});
    Emit(AudioEvent::Kind::OneShot, std::move(c), scale);
}

bool AudioSource::isPlaying() const { return !paused && (clipPlaying || !oneShots.empty()); }

void AudioSource::SetTime(float t)
{
    // Without a clip the range is 0 to 0. For a 3 second clip SetTime(5) gives 3, and the next
    // unpaused frame then ends or wraps a playing clip.
    float length = clipAsset ? clipAsset->length() : 0.f;
    clipTime = std::clamp(Finite(t, 0), 0.f, length);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c)
{
    if (c == clipAsset)
        return;
    if (clipPlaying) {
        // One-shots outlive the change, so the event is EndClip rather than Stop, and a pause
        // stays in force while any of them is held.
        clipPlaying = false;
        if (oneShots.empty())
            paused = false;
        Emit(AudioEvent::Kind::EndClip);
    }
    clipAsset = std::move(c);
    clipTime = 0;
}

void AudioSource::SetVolume(float v) { vol = std::clamp(Finite(v, 1), 0.f, 1.f); }

void AudioSource::SetPitch(float p) { pitchScale = std::clamp(Finite(p, 1), -3.f, 3.f); }

void AudioSource::OnFrame()
{
    if (paused)
        return;
    // Headless playback runs forwards only; a negative pitch holds the clip where it is.
    const float step = Time::deltaTime() * std::max(0.f, pitchScale);
    if (clipPlaying) {
        const float length = clipAsset ? clipAsset->length() : 0.f;
        clipTime += step;
        if (clipTime >= length) {
            // The remainder keeps the overshoot: a 2 second clip at 1.9 with a step of 0.3 goes to
            // 0.2, not 0. A length of 0 is kept out because fmod by zero gives NaN.
            if (looping && length > 0) {
                clipTime = std::fmod(clipTime, length);
            } else if (!looping) {
                clipPlaying = false;
                clipTime = 0;
            } else {
                clipTime = 0; // a looping clip of no length plays on, silently
            }
        }
    }
    // One-shots share the clip's step, so pitch speeds or holds them too. PlayOneShot refuses
    // null, which lets the erase below use s.clip unchecked.
    for (auto& s : oneShots)
        s.time += step;
    std::erase_if(oneShots, [](const OneShot& s) { return s.time >= s.clip->length(); });
}

// ---------------------------------------------------------------- listener

float AudioListener::volume() { return listenerVolume; }

void AudioListener::SetVolume(float v) { listenerVolume = std::clamp(Finite(v, 1), 0.f, 1.f); }

void RegisterAudioComponents()
{
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

} // namespace engine
