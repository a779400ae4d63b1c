#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/input/pointer.h"

#include "engine/render/video_player.h"

namespace engine {
class ExpansionDownloader;
} // namespace engine
namespace ZorvikPlugin::UI {
class UIManager;
}

// The first screen: plays the intro clip, checks the expansion file and loads the scene at build
// position 1 (the home screen) in place of every open scene; its own object survives.
//
// Traps: the alert's answer arrives on the native part's thread, so it only sets flags that the
// frame loop reads (`exit` is atomic; "Download" is fetched from OnFrame). After a fetch the file
// appears some frames later: the splash asks for its path each frame and goes on once it is there.
// A clip that fails, or no player at all, counts as ended: the splash never waits on a broken video.
class SplashScreen : public engine::Component {
public:
    static constexpr const char* ALERT_TITLE = "Plimbo World";
    static constexpr const char* ALERT_MESSAGE = "Need to download missing data files.";
    static constexpr const char* DOWNLOAD = "Download";
    static constexpr const char* EXIT = "Exit";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("loadingPanel", &SplashScreen::loadingPanel);
        f.Field("vp", &SplashScreen::vp);
        f.Field("onlyAPK", &SplashScreen::onlyAPK);
    }

    SplashScreen();
    ~SplashScreen() override;

    void OnFirstFrame() override;
    // Runs a fetch the alert asked for; after one, waits for the main file's path.
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

    void EndReached();
    bool IsLoading() const { return static_cast<bool>(loadRoutine); }

    // Quit at the next late step; written from the native thread.
    std::atomic<bool> exit{false};
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::VideoPlayer> vp;
    bool onlyAPK = false;
    engine::ExpansionDownloader* m_obbDownloader = nullptr;

private:
    // What the alert's answer leaves for the frame loop; shared so that a late answer after the
    // splash has gone writes into memory that still exists.
    struct AlertAnswer {
        std::atomic<bool> exit{false};
        std::atomic<bool> download{false};
    };

    void GoHome();
    // The navigator's history starts again at the scene just loaded, as if it had begun there.
    void RestartHistory();
    void Unsubscribe();
    engine::Routine LoadRoutine();

    std::shared_ptr<AlertAnswer> answer = std::make_shared<AlertAnswer>();
    std::unique_ptr<ZorvikPlugin::UI::UIManager> ui;
    engine::RoutineHandle loadRoutine;
    engine::Ref<engine::VideoPlayer> subscribedTo;
    int endId = 0;
    int errorId = 0;
    bool ended = false;
    bool waitingForFile = false;
};

// The older splash: loads build position 1 after a fixed delay.
class SplashScreenLegacy : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("loadingDelay", &SplashScreenLegacy::loadingDelay);
    }

    void OnFirstFrame() override;

    float loadingDelay = 0; // seconds

private:
    engine::Routine LoadAfterDelay(float seconds);
};

// The splash's loading panel: a press on it only says so.
class LoadingPanel : public engine::Component, public engine::PointerDownHandler {
public:
    static constexpr const char* PRESSED_LOG = "loading!!!!";

    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }

    void OnPointerPressed(engine::PointerEventData& e) override;
};

// Shows the cross-promotion corner thumb on the canvas of its own object, for scene index 0.
class MoreApps : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }

    void OnCreated() override;
};

// The corner thumb on `canvasObject`'s canvas for that scene index; nothing while cross-promotion
// has made no thumb yet.
void ShowMoreAppsThumb(engine::SceneObject* canvasObject, int sceneIndex);
// The bottom icon strip on `canvasObject`'s canvas; it shows only while the home screen (build
// position 1) is active.
void ShowMoreAppsStrip(engine::SceneObject* canvasObject);
