#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {
class Camera;
} // namespace engine
class CharacterBehaviour;
class InteractiveSystem;
class AnimationSelectorUI;

// A character animation by name. The engine's controllers play states by name and keep no clip
// asset of their own, so the clip is its name and nothing else: "Dance.Hip.01" is played as the
// state "Dance_Hip_01".
class AnimationClip : public engine::Asset {
public:
    static std::shared_ptr<AnimationClip> Named(std::string name)
    {
        auto clip = std::make_shared<AnimationClip>();
        clip->SetName(std::move(name));
        return clip;
    }
};

// One entry of a category: the clip and the picture on its button.
struct AnimationInfo {
    std::shared_ptr<AnimationClip> clip;
    std::shared_ptr<engine::Sprite> thumbnail;
};

// In files: {"clip": "Dance.Hip.01", "thumbnail": {"asset": "Sprites/..."}}; a null or missing clip
// is an entry whose button does nothing.
template <>
struct engine::FieldTraits<AnimationInfo> {
    static bool Read(const JsonNode& j, AnimationInfo& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        if (JsonNode clip = j["clip"]; clip.IsString())
            v.clip = AnimationClip::Named(clip.AsString());
        else if (clip.Exists() && !clip.IsNull() && ctx.problem)
            ctx.problem("\"clip\" is not a text");
        if (j.HasKey("thumbnail") && !FieldTraits<std::shared_ptr<Sprite>>::Read(j["thumbnail"], v.thumbnail, ctx) && ctx.problem)
            ctx.problem("\"thumbnail\" is not a sprite");
        return true;
    }
    static JsonNode Write(const AnimationInfo& v)
    {
        JsonNode node = JsonNode::Object();
        node.Set("clip", v.clip ? JsonNode(v.clip->name()) : JsonNode::Null());
        node.Set("thumbnail", FieldTraits<std::shared_ptr<Sprite>>::Write(v.thumbnail));
        return node;
    }
    static void Copy(AnimationInfo& d, const AnimationInfo& s, const FieldContext&) { d = s; }
};

// The animation selector the character palette holds: six lists of named animations, the window
// and item templates, and the puff that hands play where they hide or show what they hold. It makes
// one window under the palette and opens it beside a character; the next press in the scene closes
// it again.
//
// NOTE: the window is parented to the character while it is open. A character that leaves the scene
// (unloaded by the palette, destroyed) would take the window with it: the window goes back under the
// palette, closed, before that happens, and a window gone anyway is made anew at the next open.
class AnimationSelector : public engine::Component {
public:
    using Callback = std::function<void(const std::string&)>;

    // NOTE: `iSystem` names the host by reference: the unit that registers this class includes
    // interactive_system.h.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("danceAnimations", &AnimationSelector::danceAnimations);
        f.Field("exerciseAnimations", &AnimationSelector::exerciseAnimations);
        f.Field("expressionAnimations", &AnimationSelector::expressionAnimations);
        f.Field("fightAnimations", &AnimationSelector::fightAnimations);
        f.Field("musicalAnimations", &AnimationSelector::musicalAnimations);
        f.Field("superHeroAnimations", &AnimationSelector::superHeroAnimations);
        f.Field("animationSelectorUI", &AnimationSelector::animationSelectorUI);
        f.Field("prefab", &AnimationSelector::prefab);
        f.Field("poofEffect", &AnimationSelector::poofEffect);
        f.Field("selector", &AnimationSelector::selector);
        f.Field("iSystem", &AnimationSelector::iSystem);
    }

    // The window under `parent` at local (0, 0, 0), filled with the dance list and closed. The
    // window made by an earlier call is used again (each scene load calls this): only a window gone
    // is made anew from the template.
    void Init(engine::Transform* parent);
    // Opens the window beside the character, or closes it when it is open; the chosen names go to
    // `callback` from now on. The next press anywhere in the host's scene closes it.
    void ShowSelectorWindow(engine::Transform* character, engine::Camera* camera, InteractiveSystem* host, Callback callback);
    // The host's press listener: closes the window and stops listening.
    void DownOrDragListener();
    // Whether the host's press listener is in place.
    bool IsListening() const;
    // Where the window lives while it is not beside a character: the transform Init was given.
    engine::Transform* Home() const { return home.Get(); }
    // The callback handed to the window: the name goes on to `callback` while one is set.
    Callback Forwarder();

    void OnDestroyed() override;

    std::vector<AnimationInfo> danceAnimations;
    std::vector<AnimationInfo> exerciseAnimations;
    std::vector<AnimationInfo> expressionAnimations;
    std::vector<AnimationInfo> fightAnimations;
    std::vector<AnimationInfo> musicalAnimations;
    std::vector<AnimationInfo> superHeroAnimations;
    std::shared_ptr<engine::Template> animationSelectorUI;
    std::shared_ptr<engine::Template> prefab;
    std::shared_ptr<engine::Template> poofEffect;
    engine::Ref<AnimationSelectorUI> selector;
    Callback callback;
    engine::Ref<InteractiveSystem> iSystem;

private:
    void StopListening();

    engine::Ref<engine::Transform> home;
    // The host whose dispatcher holds the listener, and its token there (0: none).
    engine::Ref<InteractiveSystem> listeningTo;
    int listenerToken = 0;
};

// The selector's window: six category buttons over a strip of thumbnail buttons, one per animation
// of the shown category. `canvas` is the window's rectangle: its object is shown and hidden to open
// and close the window.
class AnimationSelectorUI : public engine::Component {
public:
    // The category button of the shown list is white, the others this grey (144 of 255).
    static constexpr float GREY = 0.5647059f;
    // Below the character's origin, in world units, where the window hangs.
    static constexpr float BELOW_CHARACTER = 1.5f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("content", &AnimationSelectorUI::content);
        f.Field("canvas", &AnimationSelectorUI::canvas);
        f.Field("canvasComp", &AnimationSelectorUI::canvasComp);
        f.Field("btnDance", &AnimationSelectorUI::btnDance);
        f.Field("btnExercise", &AnimationSelectorUI::btnExercise);
        f.Field("btnExpression", &AnimationSelectorUI::btnExpression);
        f.Field("btnFight", &AnimationSelectorUI::btnFight);
        f.Field("btnMusical", &AnimationSelectorUI::btnMusical);
        f.Field("btnSuperHero", &AnimationSelectorUI::btnSuperHero);
        f.Field("currentCategory", &AnimationSelectorUI::currentCategory);
        f.Field("currentAnimation", &AnimationSelectorUI::currentAnimation);
        f.Field("selectedAnimationList", &AnimationSelectorUI::selectedAnimationList);
        f.Field("owner", &AnimationSelectorUI::owner);
    }

    // The window that started last; none before any did.
    static AnimationSelectorUI* Instance();

    // Shows the window object exactly when `enable`, then replaces every item under `content` by one
    // per entry: its second image shows the thumbnail, a click hands the clip's dot-free name to
    // `onPicked` (nothing for an entry without a clip or without a callback).
    void Init(const std::vector<AnimationInfo>& list, const engine::Template* itemTemplate, AnimationSelector::Callback onPicked,
              bool enable);
    // The window's start: it becomes the instance, the dance list is the shown one and the category
    // buttons are wired. Runs once; opening the window runs it first when the window never started.
    void Begin();
    // Beside the character: to its right (pivot (-0.25, 0)) or its left (pivot (1.25, 0)), parented to
    // it at local (0, -1.5, its world z), refilled with the shown list and opened, or closed when open.
    void ShowDialog(bool showToTheRight, engine::Transform* parent, engine::Camera* camera);
    // Every category button grey, then this one white; it becomes the current one.
    void CategoryToggled(engine::Button* button);
    void EnableCanvas(bool status);
    // Open: the window object and its rectangle are both shown.
    bool IsOpen() const;
    // Every "." replaced by "_".
    static std::string ReplaceDotIfAny(std::string text);

    void OnFirstFrame() override { Begin(); }
    // Its character leaving the scene takes the window out of the hierarchy: see AnimationSelector.
    void OnDisabled() override;
    void OnDestroyed() override;

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::Canvas> canvasComp;
    engine::Ref<engine::Button> btnDance;
    engine::Ref<engine::Button> btnExercise;
    engine::Ref<engine::Button> btnExpression;
    engine::Ref<engine::Button> btnFight;
    engine::Ref<engine::Button> btnMusical;
    engine::Ref<engine::Button> btnSuperHero;
    engine::Ref<engine::Button> currentCategory;
    std::vector<AnimationInfo> currentAnimation;
    std::vector<AnimationInfo> selectedAnimationList;
    // The palette's selector that made this window.
    engine::Ref<AnimationSelector> owner;

private:
    void ShowCategory(engine::Button* button, const std::vector<AnimationInfo>& list);
    // Back under the selector's home, closed, when the window hangs on something that is leaving.
    void ReturnHomeIfStranded();

    bool started = false;
    int rescueHook = 0;
};

// The control that opens the selector: a button (on the palette's canvas) that opens the window
// beside the character last picked up in the scene and hands the chosen name to that character's
// current state. It does nothing before a character was picked up.
class AnimationSelectorButton : public engine::Component {
public:
    // NOTE: `iSystem` names the host by reference: the unit that registers this class includes
    // interactive_system.h.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("button", &AnimationSelectorButton::button);
        f.Field("selector", &AnimationSelectorButton::selector);
        f.Field("iSystem", &AnimationSelectorButton::iSystem);
    }

    // The character picked up last in the host's scene, or none.
    CharacterBehaviour* Character() const;
    // The host: `iSystem` when set, else the one above the button, else that of the palette object
    // above it.
    InteractiveSystem* Host() const;
    // What the button does.
    void Open();

    void OnCreated() override;
    // Notes which character the host's fingers hold.
    void OnFrame() override;

    engine::Ref<engine::Button> button;
    // None: the loader's palette's.
    engine::Ref<AnimationSelector> selector;
    engine::Ref<InteractiveSystem> iSystem;

private:
    AnimationSelector* Selector() const;

    engine::Ref<CharacterBehaviour> lastPicked;
    int listener = 0;
};
