/*
 * Runs the start of the app: intro clip, expansion file check, then the load of the home scene.
 * EndReached is the single gate after the clip; it either goes home at once or raises an alert
 * whose answer OnFrame picks up later. Both ways meet in GoHome, whose coroutine shows the loading
 * panel until the load is done and then resets the navigator's history. A delay-only splash and
 * helpers that place the cross-promotion thumb complete the startup code.
 */
#include "shell/splash_screen.h"

#include "core/framework/game_manager_2.h"
#include "core/framework/stub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/video_player.h"
#include "engine/services/device.h"
#include "engine/services/downloader.h"
#include "engine/ui/canvas.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"

namespace {

void SetShown(const engine::Ref<engine::SceneObject>& o, bool shown)
{
    if (engine::SceneObject* obj = o.Get())
        obj->SetActive(shown);
}

} // namespace

// Both are defined here because the header only forward-declares UIManager, and the unique_ptr
// member needs the complete type to destroy it.
SplashScreen::SplashScreen() = default;
SplashScreen::~SplashScreen() = default;

void SplashScreen::OnFirstFrame()
{
    SetShown(loadingPanel, false);
    engine::ExpansionDownloader& downloader = engine::ExpansionDownloader::Get();
    // A null m_obbDownloader means there is no expansion file to check, which is how EndReached
    // and OnFrame read it.
    if (downloader.IsAvailable() && !onlyAPK)
        m_obbDownloader = &downloader;
    // LoadRoutine runs on this object and still has work after the new scene replaces this one, so
    // the object must outlive the load.
    engine::World::Current().DontDestroyOnLoad(object());
    engine::VideoPlayer* player = vp.Get();
    if (!player) {
        engine::Log::Warning("SplashScreen: no intro video player; going on as if the clip had ended");
        EndReached();
        return;
    }
    // Remembers the player that holds the handlers, so Unsubscribe removes them from that one even
    // if vp changes. Both handlers are added before Play so that an early failure is heard.
    subscribedTo = player;
    endId = player->loopPointReached.Add([this](engine::VideoPlayer&) { EndReached(); });
    errorId = player->errorReceived.Add([this](engine::VideoPlayer&, const std::string& why) {
        engine::Log::Warning("SplashScreen: the intro video failed (" + why + "); going on as if it had ended");
        EndReached();
    });
    player->Play();
}

void SplashScreen::EndReached()
{
    // A failing clip may raise its error and then its end: the check runs once.
    if (ended)
        return;
    ended = true;
    Stub::Log("HomeScreenPlayBtn");
    // The alert appears only when a downloader exists, its main file path is empty and onlyAPK is
    // off.
    if (!m_obbDownloader || !m_obbDownloader->MainExpansionFilePath().empty() || onlyAPK) {
        GoHome();
        return;
    }
    Stub::Log("OBB is missing");
    ui = std::make_unique<ZorvikPlugin::UI::UIManager>();
    // The callback captures this shared pointer and not the splash itself. Any answer other than
    // the exact text "Download" counts as exit.
    std::shared_ptr<AlertAnswer> pending = answer;
    ui->showDialog(ALERT_TITLE, ALERT_MESSAGE, {DOWNLOAD, EXIT}, [pending](std::string tapped) {
        if (tapped == DOWNLOAD)
            pending->download = true;
        else
            pending->exit = true;
    });
}

void SplashScreen::GoHome()
{
    SetShown(loadingPanel, true);
    Stub::Log("Loading HomeScene");
    loadRoutine = StartCoroutine(LoadRoutine());
}

engine::Routine SplashScreen::LoadRoutine()
{
    std::shared_ptr<engine::SceneOperation> op = engine::World::Current().LoadSceneAsync(1);
    // A null operation skips the wait; otherwise the panel is switched on again each frame until
    // the load is done.
    while (op && !op->isDone()) {
        SetShown(loadingPanel, true);
        co_await engine::NextFrame{};
    }
    SetShown(loadingPanel, false);
    // Must follow the wait, because it takes the active scene's name as the first history entry.
    RestartHistory();
    // Emptying the handle makes IsLoading() report false.
    loadRoutine = {};
}

void SplashScreen::RestartHistory()
{
    // The navigator sits in this scene and began its history here; left so, back from the first
    // scene past the home screen would reload the splash and play the intro again.
    Core::GameManager_2* nav = Core::GameManager_2::Registered();
    engine::Scene* active = engine::World::Current().GetActiveScene();
    if (!nav || !active)
        return;
    nav->historyS.Clear();
    nav->historyS.Push(active->name(), {});
    Core::GameManager_2::ShowBackButton(false);
}

void SplashScreen::OnFrame()
{
    if (answer->exit)
        exit = true;
    // The exchange takes the request and clears it in one step, so one tap starts one fetch even
    // if the answer arrives between frames.
    if (answer->download.exchange(false) && m_obbDownloader) {
        m_obbDownloader->Fetch();
        waitingForFile = true;
    }
    if (waitingForFile && m_obbDownloader && !m_obbDownloader->MainExpansionFilePath().empty()) {
        // Cleared before GoHome, or each later frame would start another load.
        waitingForFile = false;
        GoHome();
    }
}

void SplashScreen::OnLateFrame()
{
    if (exit)
        engine::Application::Quit();
}

// The handlers capture this, so they must be gone before the splash is. A player already destroyed
// leaves nothing to remove, and a second call does nothing.
void SplashScreen::Unsubscribe()
{
    if (engine::VideoPlayer* player = subscribedTo.Get()) {
        player->loopPointReached.Remove(endId);
        player->errorReceived.Remove(errorId);
    }
    subscribedTo = {};
}

void SplashScreen::OnDestroyed() { Unsubscribe(); }

void SplashScreenLegacy::OnFirstFrame() { StartCoroutine(LoadAfterDelay(loadingDelay)); }

engine::Routine SplashScreenLegacy::LoadAfterDelay(float seconds)
{
    co_await engine::Seconds(seconds);
    engine::World::Current().LoadSceneAsync(1);
}

void LoadingPanel::OnPointerPressed(engine::PointerEventData&) { Stub::Log(PRESSED_LOG); }

void MoreApps::OnCreated() { ShowMoreAppsThumb(object(), 0); }

namespace {

// Returns a borrowed pointer, or null when the plugin root or its thumb does not exist; callers
// must check it.
ZorvikPlugin::MoreApps::MoreAppsThumb* Thumb()
{
    ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
    return root ? root->moreAppsThumb.get() : nullptr;
}

// NOTE: an object without a canvas gives none, and the thumb then falls back to the one it used
// last or the root's first canvas: the thumb still shows, only not where the scene meant it.
engine::Canvas* CanvasOf(engine::SceneObject* o)
{
    engine::Canvas* canvas = o ? o->GetComponent<engine::Canvas>() : nullptr;
    if (o && !canvas)
        engine::Log::Warning("'" + o->name() + "' has no Canvas for the cross-promotion thumb");
    return canvas;
}

} // namespace

void ShowMoreAppsThumb(engine::SceneObject* canvasObject, int sceneIndex)
{
    // CanvasOf runs only once a thumb exists, so its missing-canvas warning is not logged before
    // then.
    if (ZorvikPlugin::MoreApps::MoreAppsThumb* thumb = Thumb())
        thumb->DisplayMoreAppsThumb(CanvasOf(canvasObject), sceneIndex);
}

void ShowMoreAppsStrip(engine::SceneObject* canvasObject)
{
    if (ZorvikPlugin::MoreApps::MoreAppsThumb* thumb = Thumb())
        thumb->DisplayMoreAppsThumbBottom(CanvasOf(canvasObject));
}
