#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/render/texture2d.h"

namespace engine {

// A video as far as timing goes: nothing here decodes pictures. A clip comes from a movie file
// (".mp4", ".m4v", ".mov": the length is read from the movie header) or from a ".video" file
// holding {"length": seconds, "width": pixels, "height": pixels} for content without movies.
class VideoClip : public Asset {
public:
    // Null after one log line when the file is missing or its length cannot be read.
    static std::shared_ptr<VideoClip> FromFile(const std::string& path);
    static std::shared_ptr<VideoClip> WithLength(std::string name, float seconds, int width = 0, int height = 0);

    float length() const { return seconds; }
    int width() const { return w; }   // 0 when unknown
    int height() const { return h; }
    const std::string& originalPath() const { return file; } // empty for a clip that is only a length

private:
    float seconds = 0;
    int w = 0;
    int h = 0;
    std::string file;
};

enum class VideoSource { VideoClip = 0, Url = 1 };
enum class VideoRenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };

// Handlers subscribed to one of a video player's moments. A handler added or removed while the
// event runs counts from the next time it runs.
// NOTE: a handler that captures a component must be removed before that component dies.
template <class... Args>
class VideoPlayerEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Answers an id for Remove.
    int Add(Handler handler)
    {
        handlers.push_back({++lastId, std::move(handler)});
        return lastId;
    }
    void Remove(int id) { std::erase_if(handlers, [id](const Entry& e) { return e.id == id; }); }
    void RemoveAll() { handlers.clear(); }
    int count() const { return static_cast<int>(handlers.size()); }
    void Invoke(Args... args) const
    {
        auto snapshot = handlers;
        for (const Entry& e : snapshot)
            if (e.fn)
                e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> handlers;
    int lastId = 0;
};

// Plays a clip or a file named by url, in frame time. Headless (and on the desktop, which has no
// decoder either) nothing is shown: the player keeps time and raises its events as a device would.
//
// Prepare() resolves the source on the player's next frame: prepareCompleted when it exists (then
// isPrepared), else errorReceived with the reason and one log line. Play() prepares first when
// needed. Time runs from the frame after playing starts; when it reaches the length,
// loopPointReached is raised and a player that does not loop stops there.
//
// A url is a file path (relative ones also tried under the streaming-assets folder), optionally
// "file://" in front. Network addresses are refused with an error: there is no streaming here.
class VideoPlayer : public Component {
public:
    VideoPlayerEvent<VideoPlayer&> prepareCompleted;
    VideoPlayerEvent<VideoPlayer&> started;
    VideoPlayerEvent<VideoPlayer&> loopPointReached;
    VideoPlayerEvent<VideoPlayer&, const std::string&> errorReceived;

    bool playOnAwake = true; // plays when enabled, once it has a clip or a url
    bool isLooping = false;
    float playbackSpeed = 1;
    VideoRenderMode renderMode = VideoRenderMode::CameraFarPlane;
    std::shared_ptr<Texture2D> targetTexture; // with RenderTexture: where the front-end would draw

    VideoSource source() const { return sourceKind; }
    void SetSource(VideoSource s);
    const std::string& url() const { return urlText; }
    // Also makes the url the source. A new source forgets the preparation and stops playing.
    void SetUrl(std::string u);
    const std::shared_ptr<VideoClip>& clip() const { return clipAsset; }
    void SetClip(std::shared_ptr<VideoClip> c);

    void Prepare();
    void Play();
    void Pause();
    // Stops and forgets the preparation; time goes back to 0.
    void Stop();

    bool isPrepared() const { return prepared; }
    bool isPlaying() const { return playing; }
    bool isPaused() const { return paused; }
    float time() const { return currentTime; }
    // Clamped to 0..length.
    void SetTime(float t);
    // Seconds; 0 until prepared.
    float length() const { return clipLength; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("source", &VideoPlayer::sourceKind)
            .Field("clip", &VideoPlayer::clipAsset)
            .Field("url", &VideoPlayer::urlText)
            .Field("playOnAwake", &VideoPlayer::playOnAwake)
            .Field("isLooping", &VideoPlayer::isLooping)
            .Field("playbackSpeed", &VideoPlayer::playbackSpeed)
            .Field("renderMode", &VideoPlayer::renderMode)
            .Field("targetTexture", &VideoPlayer::targetTexture);
    }

    // The end counts as reached this close to it: float sums of frame times fall a hair short.
    static constexpr float END_TOLERANCE = 1e-4f;

private:
    bool Resolve(float& seconds, std::string& why) const;
    void StartPlaying();
    void Forget();

    VideoSource sourceKind = VideoSource::VideoClip;
    std::string urlText;
    std::shared_ptr<VideoClip> clipAsset;
    bool preparing = false;
    bool prepared = false;
    bool playRequested = false;
    bool playing = false;
    bool paused = false;
    int prepareFrame = 0;
    int playFrame = 0;
    float currentTime = 0;
    float clipLength = 0;
};

} // namespace engine
