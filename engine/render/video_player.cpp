/*
 * Times movies without decoding them: a clip's length comes from the movie header or a small JSON
 * file, and a player counts frame time against it. Prepare and Play on an unprepared player record
 * a request and the frame number; OnFrame resolves the source on a later frame, starts playback
 * and raises the events. Forget is the shared reset behind a changed source, Stop and disabling.
 * Handlers run inside these calls and can change the player, so state is settled before an event
 * is raised and the flags are read again after prepareCompleted.
 */
#include "engine/render/video_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/content_file.h"
#include "engine/io/files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads n bytes with the highest first, the byte order of movie boxes: 00 00 03 E8 gives 1000. n
// may be at most 8, or the leading bytes are shifted out.
std::uint64_t Be(const unsigned char* p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// Seconds of a movie from its 'mvhd' box inside 'moov'; negative with a reason when there is none.
// NOTE: box sizes come from the file; every position is checked against the real size and must
// move forwards, so a lying header ends the walk instead of looping.
double MovieLength(std::ifstream& in, std::uint64_t fileSize, std::string& why)
{
    // `end` is the limit of the level being walked: first the whole file, then the 'moov' box once
    // the walk has stepped into it. One loop thus serves both levels.
    std::uint64_t pos = 0, end = fileSize;
    bool inMovie = false;
    while (pos + 8 <= end) {
        unsigned char head[16];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(head), 8))
            break;
        std::uint64_t size = Be(head, 4);
        std::uint64_t body = pos + 8;
        // A size of 1 means that the real 64-bit size follows the type, making the header 16 bytes
        // long. A size of 0 means that the box runs to the end of its level.
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(head + 8), 8))
                break;
            size = Be(head + 8, 8);
            body = pos + 16;
        } else if (size == 0) {
            size = end - pos;
        }
        if (size < body - pos || pos + size > end)
            break;
        // Stepping in moves only to the body, so the next turn reads the first child. Other boxes
        // are skipped by seeking, however much picture data they hold.
        if (!inMovie && std::memcmp(head + 4, "moov", 4) == 0) {
            inMovie = true;
            end = pos + size;
            pos = body;
            continue;
        }
        if (inMovie && std::memcmp(head + 4, "mvhd", 4) == 0) {
            unsigned char m[32];
            // The first byte is read alone because it decides the layout: version 1 stores 64-bit
            // times and needs 32 bytes up to the duration, version 0 needs 20.
            if (size - (body - pos) < 20 || !in.read(reinterpret_cast<char*>(m), 1))
                break;
            bool v1 = m[0] == 1;
            std::uint64_t need = v1 ? 32 : 20;
            if (size - (body - pos) < need || !in.read(reinterpret_cast<char*>(m + 1), static_cast<std::streamsize>(need - 1)))
                break;
            // The scale is units per second, so a duration of 9000 at a scale of 600 is 15
            // seconds.
            std::uint64_t scale = v1 ? Be(m + 20, 4) : Be(m + 12, 4);
            std::uint64_t duration = v1 ? Be(m + 24, 8) : Be(m + 16, 4);
            if (scale == 0) {
                why = "the movie header has no time scale";
                return -1;
            }
            return static_cast<double>(duration) / static_cast<double>(scale);
        }
        pos += size;
    }
    why = "no movie header";
    return -1;
}

// Does not log: it answers null with the reason in `why`, and the caller words the one message.
// The clip's file stays empty here; FromFile fills it in.
std::shared_ptr<VideoClip> ReadClip(const std::string& path, std::string& why)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        why = "no such file";
        return nullptr;
    }
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string name = fs::path(path).stem().string();
    if (ext == ".video") {
        auto text = Files::ReadText(path);
        ContentError error;
        auto j = text ? ParseContentJson(*text, path, &error) : std::nullopt;
        // Unreadable text and a failed parse both end in a default node, so the number check below
        // is the single place that rejects the file.
        JsonNode length = j ? (*j)["length"] : JsonNode();
        if (!length.IsNumber()) {
            why = "a .video file holds {\"length\": seconds}";
            return nullptr;
        }
        // Dimensions are optional: a key that is not a number gives 0, the clip's value for
        // unknown.
        auto dimension = [&](const char* key) { return (*j)[key].IsNumber() ? ClampedNumber<int>((*j)[key]) : 0; };
        return VideoClip::WithLength(name, length.AsFloat(), dimension("width"), dimension("height"));
    }
    if (ext != ".mp4" && ext != ".m4v" && ext != ".mov") {
        why = "not a movie file this engine can time (.mp4, .m4v, .mov, .video)";
        return nullptr;
    }
    std::uint64_t size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        why = "cannot be read";
        return nullptr;
    }
    double seconds = MovieLength(in, size, why);
    if (seconds < 0)
        return nullptr;
    return VideoClip::WithLength(name, static_cast<float>(seconds));
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

// ---------------------------------------------------------------- clip

std::shared_ptr<VideoClip> VideoClip::FromFile(const std::string& path)
{
    std::string why;
    auto clip = ReadClip(path, why);
    if (!clip) {
        Log::Warning("VideoClip: cannot use \"" + path + "\": " + why);
        return nullptr;
    }
    clip->file = path;
    return clip;
}

// A negative or non-finite length becomes 0, so length() is finite and never below 0. SetTime
// relies on this, as std::clamp needs its upper bound not to be under its lower one.
std::shared_ptr<VideoClip> VideoClip::WithLength(std::string name, float seconds, int width, int height)
{
    auto c = std::make_shared<VideoClip>();
    c->SetName(std::move(name));
    c->seconds = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    c->w = std::max(0, width);
    c->h = std::max(0, height);
    return c;
}

// ---------------------------------------------------------------- player

void VideoPlayer::SetSource(VideoSource s)
{
    if (s == sourceKind)
        return;
    sourceKind = s;
    Forget();
}

void VideoPlayer::SetUrl(std::string u)
{
    // Compared before the move below, which gives the string away. The same url still counts as
    // new when a clip was the source; that clip stays stored, and SetSource can go back to it.
    bool same = sourceKind == VideoSource::Url && u == urlText;
    urlText = std::move(u);
    sourceKind = VideoSource::Url;
    if (!same)
        Forget();
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> c)
{
    bool same = sourceKind == VideoSource::VideoClip && c == clipAsset;
    clipAsset = std::move(c);
    sourceKind = VideoSource::VideoClip;
    if (!same)
        Forget();
}

// Also drops a waiting play request, so Play followed by Stop before preparation ends starts
// nothing. The source and the public settings are kept.
void VideoPlayer::Forget()
{
    preparing = prepared = playRequested = playing = paused = false;
    currentTime = 0;
    clipLength = 0;
}

void VideoPlayer::Prepare()
{
    if (prepared || preparing)
        return;
    preparing = true;
    // OnFrame waits for a frame number above this one, so a caller can still subscribe handlers
    // after calling Prepare.
    prepareFrame = Time::frameCount();
}

void VideoPlayer::Play()
{
    if (playing)
        return;
    if (prepared) {
        StartPlaying();
        return;
    }
    // Set before Prepare, which returns at once when preparation is already running; OnFrame then
    // finds the request and starts playing.
    playRequested = true;
    Prepare();
}

void VideoPlayer::StartPlaying()
{
    // A 10 second clip that ended at 10 restarts from 0, while one paused and moved to 10 keeps
    // its place and reaches the end on its next counted frame.
    if (!paused && currentTime >= clipLength)
        currentTime = 0; // played to its end before: from the start again
    playing = true;
    paused = false;
    // OnFrame skips this frame, so the delta of the frame in which playing began is not counted.
    playFrame = Time::frameCount();
    started.Invoke(*this);
}

void VideoPlayer::Pause()
{
    if (!playing)
        return;
    playing = false;
    paused = true;
}

void VideoPlayer::Stop() { Forget(); }

// clipLength is 0 until prepared, so a time set earlier becomes 0.
void VideoPlayer::SetTime(float t) { currentTime = std::isfinite(t) ? std::clamp(t, 0.f, clipLength) : 0.f; }

bool VideoPlayer::Resolve(float& seconds, std::string& why) const
{
    if (sourceKind == VideoSource::VideoClip) {
        if (!clipAsset) {
            why = "no clip to play";
            return false;
        }
        seconds = clipAsset->length();
        return true;
    }
    if (urlText.empty()) {
        why = "no url to play";
        return false;
    }
    std::string path = urlText;
    if (StartsWith(path, "file://"))
        path = path.substr(7);
    else if (path.find("://") != std::string::npos) {
        why = "cannot open \"" + urlText + "\": only files can be played here";
        return false;
    }
    std::error_code ec;
    if (!fs::exists(path, ec) && fs::path(path).is_relative())
        path = (fs::path(Files::StreamingAssetsPath()) / path).string();
    std::string reason;
    auto clip = ReadClip(path, reason);
    if (!clip) {
        why = "cannot open \"" + urlText + "\": " + reason;
        return false;
    }
    seconds = clip->length();
    return true;
}

void VideoPlayer::OnEnabled()
{
    // Without a source nothing is started, so enabling an empty player raises no error.
    bool hasSource = sourceKind == VideoSource::VideoClip ? clipAsset != nullptr : !urlText.empty();
    if (playOnAwake && hasSource)
        Play();
}

void VideoPlayer::OnDisabled() { Forget(); }

void VideoPlayer::OnFrame()
{
    const int frame = Time::frameCount();
    if (preparing && frame > prepareFrame) {
        preparing = false;
        float seconds = 0;
        std::string why;
        if (!Resolve(seconds, why)) {
            // Cleared so that a later Prepare does not start playing on the strength of this
            // failed request.
            playRequested = false;
            Log::Warning("VideoPlayer '" + name() + "': " + why);
            errorReceived.Invoke(*this, why);
            return;
        }
        prepared = true;
        clipLength = seconds;
        currentTime = 0;
        prepareCompleted.Invoke(*this);
        // NOTE: a handler may have stopped the player or given it another source.
        if (prepared && playRequested) {
            playRequested = false;
            StartPlaying();
        }
        return;
    }
    if (!playing || frame <= playFrame)
        return;
    // A negative speed counts as 0: time can stand still but does not run backwards.
    currentTime += Time::deltaTime() * std::max(0.f, playbackSpeed);
    if (currentTime + END_TOLERANCE < clipLength)
        return;
    if (isLooping && clipLength > END_TOLERANCE) {
        // The overshoot is carried into the next round: 2.03 in a 2 second clip becomes 0.03. A
        // time of 1.99995 passes through fmod unchanged and would count as the end again on the
        // next frame, hence the reset to 0.
        currentTime = std::fmod(currentTime, clipLength);
        if (currentTime + END_TOLERANCE >= clipLength)
            currentTime = 0;
    } else {
        currentTime = clipLength;
        playing = isLooping; // a looping clip of no length plays on, raising the event each frame
    }
    loopPointReached.Invoke(*this);
}

} // namespace engine
