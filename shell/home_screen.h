#pragma once

#include <string>

#include "core/framework/mv_json_helper.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

// The home screen's controller: play, the settings and reset panels, the sound toggle, the reset
// that erases every stored file, consent, and outbound links behind the parental gate. Every button
// of the screen calls OnButtonClick with its command text ("Play" is the play area's click).
//
// The reset leaves the preferences alone (the sound setting and the slot records survive) and has
// no gate of its own; the character palette is told to drop what it holds, or its next save would
// write the erased files back.
class HomeScreenPlayBtn : public engine::Component {
public:
    static constexpr float RESET_ANIM_SECONDS = 10;
    static constexpr const char* CREATOR_SCENE = "CharacterCreator";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("sceneName", &HomeScreenPlayBtn::sceneName);
        f.Field("isIndividualApp", &HomeScreenPlayBtn::isIndividualApp);
        f.Field("_islandName", &HomeScreenPlayBtn::_islandName);
        f.Field("settingsButtons", &HomeScreenPlayBtn::settingsButtons);
        f.Field("otherButtons", &HomeScreenPlayBtn::otherButtons);
        f.Field("settingsPanel", &HomeScreenPlayBtn::settingsPanel);
        f.Field("settings", &HomeScreenPlayBtn::settings);
        f.Field("musicOn", &HomeScreenPlayBtn::musicOn);
        f.Field("musicOff", &HomeScreenPlayBtn::musicOff);
        f.Field("moreApps", &HomeScreenPlayBtn::moreApps);
        f.Field("resetAnim", &HomeScreenPlayBtn::resetAnim);
        f.Field("resetPanel", &HomeScreenPlayBtn::resetPanel);
        f.Field("resetText", &HomeScreenPlayBtn::resetText);
        f.Field("updateConsentText", &HomeScreenPlayBtn::updateConsentText);
        f.Field("updateTitleText", &HomeScreenPlayBtn::updateTitleText);
        f.Field("updateDescText", &HomeScreenPlayBtn::updateDescText);
    }

    // Target frame rate 60; the named methods the screen's buttons call.
    void OnCreated() override;
    void OnFirstFrame() override;

    void Play();
    void OnButtonClick(const std::string& command);
    void OpenSettings();
    void CloseSettings();
    void UpdateConsent();
    void ResetPlimboWorld();
    void OpenResetPanel();
    void CloseResetPanel();
    void SettingsButton();
    void CloseSettingsPanel();
    void ToggleSound();
    void UpdateSoundButtons();
    // Through the navigator, as the creator's island item enters it: the creator is set up.
    void LoadCharacterCreator();

    std::string sceneName;
    bool isIndividualApp = false;
    IslandNames _islandName = IslandNames::None;
    std::string islandName;
    engine::Ref<engine::SceneObject> settingsButtons;
    engine::Ref<engine::SceneObject> otherButtons;
    engine::Ref<engine::SceneObject> settingsPanel;
    engine::Ref<engine::Button> settings;
    engine::Ref<engine::SceneObject> musicOn;
    engine::Ref<engine::SceneObject> musicOff;
    engine::Ref<engine::SceneObject> moreApps;
    engine::Ref<engine::SceneObject> resetAnim;
    engine::Ref<engine::SceneObject> resetPanel;
    engine::Ref<engine::Text> resetText;
    engine::Ref<engine::Text> updateConsentText;
    engine::Ref<engine::Text> updateTitleText;
    engine::Ref<engine::Text> updateDescText;

private:
    engine::Routine HideResetAnim(float seconds);
};

// Asks the parental gate for the sum of two numbers drawn from [min1, max1] and [min2, max2] and
// opens the address in the system browser once it is answered right. Nothing without a plug-in root.
void OpenBehindParentalGate(const std::string& url, int min1, int max1, int min2, int max2);

// A globe button opening a sibling product's store page behind the parental gate.
class PlimboGlobeUrl : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("globePlimboUrl", &PlimboGlobeUrl::globePlimboUrl);
    }

    void OnCreated() override;
    void OnDestroyed() override;

    std::string globePlimboUrl;
    engine::Ref<engine::Button> plimboGlobe;

private:
    int listenerId = 0;
};

// A tappable sign in a scene that opens a store page, behind the parental gate like every link out.
class URLRedirect : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("UrlToRedirect", &URLRedirect::UrlToRedirect);
    }

    void OnCreated() override;
    void Init() override {}
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    std::string UrlToRedirect;
    std::string fullURL; // the address last asked for
};
