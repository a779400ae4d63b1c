#pragma once
// The operations the navigator and the scene loader call on parts above them: the scene's host, the
// character palette, the scene audio and the plug-in root's consent, exit dialog and rate-us timer.
// Each of those parts implements its interface; until one exists every lookup finds nothing and the
// caller skips the call (silently where the part is optional, logged once where it is needed).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/io/json.h"

class GameSystemHandler;
class CreatorSystemHandler;
namespace Core {
class SceneDelegate;
}

// The scene's host (InteractiveSystem, in the scene core above this layer) as the navigator, the
// scene loader and the scene audio see it. A component, so that it is found on the scene's objects,
// held by Ref and named by a {"ref": id} field like the host itself.
class ISceneHost : public engine::Component {
public:
    // Awaited by the scene loader once the scene is in place.
    virtual engine::Routine OnSceneLoaded(engine::JsonNode config) = 0;
    virtual void OnSceneUnload() = 0;
    // True when something in the scene consumed the press.
    virtual bool OnBackButton() = 0;
    // The mode handler when it is the play-mode (the create-mode) one; null otherwise.
    virtual GameSystemHandler* PlayModeHandler() = 0;
    virtual CreatorSystemHandler* CreateModeHandler() = 0;
};

// The character palette, made by the loader from its template. Implemented by the palette's
// component; the loader finds it among the components of the template's copy.
class IScenePalette {
public:
    virtual ~IScenePalette() = default;
    virtual void InitFromSceneBuilder() = 0;
    virtual void OnSceneUnload() = 0;
    // Awaited inside the loader's switch, after the host's scene-loaded routine.
    virtual engine::Routine OnSceneLoaded(Core::SceneDelegate* sceneDelegate, engine::JsonNode config) = 0;
};

// The scene audio that the loader mutes in playable scenes. Implemented by the scene audio
// component; the loader keeps the first active one it finds when it is created.
class ISceneAudio {
public:
    virtual ~ISceneAudio() = default;
    virtual void MuteSound() = 0;
    virtual void PlaySound() = 0;
    virtual void OnSceneLoaded(ISceneHost* host, engine::JsonNode config) = 0;
    virtual void OnSceneUnload() = 0;
};

// The plug-in root's exit dialog with its localisation table. `showDialog` may answer on the native
// part's thread: the handler must not touch the world there.
class ExitDialogProvider {
public:
    virtual ~ExitDialogProvider() = default;
    // The localised text of key, or the fallback when the table has none.
    virtual std::string GetText(const std::string& key, const std::string& fallback) = 0;
    virtual void showDialog(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                            std::function<void(std::string)> onAnswer) = 0;

    // Set by the plug-in root when it is created; null until then.
    static ExitDialogProvider* Current();
    static void Set(ExitDialogProvider* provider);
};

// The plug-in root's consent dialog.
class ConsentProvider {
public:
    virtual ~ConsentProvider() = default;
    virtual bool IsConsentAgreed() = 0;
    virtual void showConsentDialog() = 0;

    static ConsentProvider* Current();
    static void Set(ConsentProvider* provider);
};

// The plug-in root's rate-us play timer; optional: the loader skips it silently.
class InteractiveSystem;
class RateUsTimerLink {
public:
    virtual ~RateUsTimerLink() = default;
    virtual void StopTimer() = 0;
    virtual void tryShowDialog() = 0;
    // Each scene's host hands itself over when it initialises: the timer waits for its fingers.
    virtual void SetInteractiveSystem(InteractiveSystem* /*host*/) {}

    static RateUsTimerLink* Current();
    static void Set(RateUsTimerLink* timer);
};

// One engine log line per key for the whole run: a part a scene needs and does not have would
// otherwise fill the log once a frame or once a scene change.
void LogMissingOnce(const std::string& key, const std::string& line);
// Tests start each case with a clean slate.
void ResetMissingLogs();
