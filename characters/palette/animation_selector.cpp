/*
 * Opens a strip of animation buttons beside the character last picked up and plays the one
 * clicked. The palette button samples the pointer each frame and, when clicked, passes its
 * character, camera and host to the selector, which hooks the next press to close the window and
 * tells the window to toggle. Item clicks travel back through a forwarder to the receiver of the
 * latest opening, which sets the animation on the character's current state. The window hangs on a
 * character while in use, so an end-of-frame hook brings it home when that character leaves.
 * References are held as Ref and tested before use, since any side may be destroyed first.
 */
#include "characters/palette/animation_selector.h"

#include <algorithm>

#include "characters/character/character_behaviour.h"
#include "characters/character/character_state.h"
#include "characters/palette/character_palette.h"
#include "core/framework/scene_builder.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;

namespace {
// A pivot outside 0..1 leaves a gap of a quarter of the window's width. For a window 4 units wide,
// x = -0.25 puts its left edge 1 unit right of the character, and x = 1.25 puts its right edge 1
// unit left.
constexpr Vector2 PIVOT_RIGHT{-0.25f, 0};
constexpr Vector2 PIVOT_LEFT{1.25f, 0};

Ref<AnimationSelectorUI>& LastStarted()
{
    static Ref<AnimationSelectorUI> instance;
    return instance;
}
} // namespace

// ---------------------------------------------------------------- selector

AnimationSelector::Callback AnimationSelector::Forwarder()
{
    // The callback is looked up at the click, not captured here: items are built by Init before
    // any receiver exists, and a later opening may set another one without rebuilding them.
    return [self = Ref<AnimationSelector>(this)](const std::string& name) {
        // Copied: the receiver may open the window for another character, replacing it.
        if (Callback receiver = self ? self->callback : Callback{})
            receiver(name);
    };
}

void AnimationSelector::Init(Transform* parent)
{
    home = parent;
    // The window ends up closed below, so a listener left from an earlier opening would have
    // nothing to close.
    StopListening();
    if (!selector) {
        if (!animationSelectorUI)
            return;
        SceneObject* made = engine::World::Current().Instantiate(*animationSelectorUI, parent ? parent->object() : nullptr);
        selector = made ? made->GetComponent<AnimationSelectorUI>() : nullptr;
        if (!selector) {
            engine::Log::Error("The animation selector's window template has no AnimationSelectorUI");
            if (made)
                engine::World::Current().Destroy(made);
            return;
        }
        // Set before anything can start the window: Begin reads the dance list through the owner,
        // and without one the category buttons do nothing.
        selector->owner = this;
    }
    // A reused window may still hang on a character, so parent and position are set on every call,
    // not just for a new one.
    selector->transform().SetParent(parent, false);
    selector->transform().SetLocalPosition({0, 0, 0});
    selector->Init(danceAnimations, prefab.get(), Forwarder(), false);
}

void AnimationSelector::ShowSelectorWindow(Transform* character, engine::Camera* camera, InteractiveSystem* host, Callback onPicked)
{
    if (!character || !camera)
        return;
    // A window that went with a character anyway (destroyed outright) is made anew; a selector
    // that no palette set up keeps its window under itself.
    if (!selector)
        Init(home ? home.Get() : &transform());
    // Init leaves the selector empty when there is no template or the template lacks the window
    // component.
    if (!selector)
        return;
    iSystem = host;
    // One listener at most: the press that closes the window removes it, whoever opened it last.
    StopListening();
    // Without a host or input system the window still opens, but no press closes it; the next call
    // to this method does.
    if (IInputSystem* input = host ? host->InputSystem() : nullptr) {
        listeningTo = host;
        listenerToken = input->downOrDragListener.Add([self = Ref<AnimationSelector>(this)] {
            if (self)
                self->DownOrDragListener();
        });
    }
    callback = std::move(onPicked);
    // The window goes on the side facing the camera's centre, where there is more room: a
    // character at x = -2 with the camera at x = 0 gets it on the right. At equal x it goes left.
    const bool toTheRight = character->position().x < camera->transform().position().x;
    selector->ShowDialog(toTheRight, character, camera);
}

void AnimationSelector::DownOrDragListener()
{
    // Hides the canvas rectangle alone. The window object stays active and stays on the character,
    // and the callback is kept, until the next opening.
    if (selector)
        selector->EnableCanvas(false);
    StopListening();
}

bool AnimationSelector::IsListening() const { return listenerToken != 0 && listeningTo; }

void AnimationSelector::StopListening()
{
    // The token means something only to the host that issued it, hence listeningTo and not
    // iSystem, which may already name a new host. If that host is gone, just the local state is
    // cleared.
    if (listenerToken != 0)
        if (InteractiveSystem* host = listeningTo.Get())
            if (IInputSystem* input = host->InputSystem())
                input->downOrDragListener.Remove(listenerToken);
    listenerToken = 0;
    listeningTo = nullptr;
}

void AnimationSelector::OnDestroyed()
{
    StopListening();
    engine::Component::OnDestroyed();
}

// ---------------------------------------------------------------- window

AnimationSelectorUI* AnimationSelectorUI::Instance() { return LastStarted().Get(); }

std::string AnimationSelectorUI::ReplaceDotIfAny(std::string text)
{
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

void AnimationSelectorUI::Init(const std::vector<AnimationInfo>& list, const engine::Template* itemTemplate,
                               AnimationSelector::Callback onPicked, bool enable)
{
    // Copied: the list may be this window's own, and filling it is no reason to lose it.
    const std::vector<AnimationInfo> entries = list;
    // This switches the window object; the canvas object keeps its own state, which EnableCanvas
    // controls. Both count for IsOpen.
    object()->SetActive(enable);
    canvasComp = canvas ? canvas->GetComponent<engine::Canvas>() : nullptr;
    if (Transform* parent = content.Get()) {
        std::vector<SceneObject*> old;
        for (int i = 0; i < parent->childCount(); ++i)
            old.push_back(parent->GetChild(i)->object());
        // Hidden now, gone at the end of the frame: a click being delivered may still hold one.
        for (SceneObject* o : old) {
            o->SetActive(false);
            engine::World::Current().Destroy(o);
        }
        // Checked after the clearing, so a missing template leaves an empty strip, not the
        // previous category's items.
        if (!itemTemplate)
            return;
        for (const AnimationInfo& info : entries) {
            SceneObject* item = engine::World::Current().Instantiate(*itemTemplate, parent->object());
            if (!item)
                continue;
            // Image 0 keeps its sprite. An item with fewer than two images shows no thumbnail but
            // can still be clicked.
            std::vector<engine::Image*> images = item->GetComponentsInChildren<engine::Image>(engine::Inactive::Include);
            if (images.size() > 1)
                images[1]->sprite = info.thumbnail;
            auto* button = item->GetComponent<engine::Button>();
            // The item stays visible with its thumbnail; it just gets no click handler.
            if (!button || !info.clip || !onPicked)
                continue;
            // The name is converted and copied now, so a click depends on neither the list nor the
            // clip still being there.
            button->onClick.AddListener([onPicked, name = ReplaceDotIfAny(info.clip->name())] { onPicked(name); });
        }
    }
}

void AnimationSelectorUI::Begin()
{
    // Both the first frame and ShowDialog come here; wiring the buttons twice would rebuild the
    // strip twice per click.
    if (started)
        return;
    started = true;
    LastStarted() = this;
    AnimationSelector* selector = owner.Get();
    currentCategory = btnDance;
    if (selector) {
        selectedAnimationList = selector->danceAnimations;
        currentAnimation = selectedAnimationList;
    }
    // Pairs each button with a pointer to a member list, so a click reads the owner's list as it
    // is then, not a copy taken at the start.
    struct Category {
        Ref<engine::Button>& button;
        std::vector<AnimationInfo> AnimationSelector::*list;
    };
    const Category categories[] = {
        {btnDance, &AnimationSelector::danceAnimations},
        {btnExercise, &AnimationSelector::exerciseAnimations},
        {btnExpression, &AnimationSelector::expressionAnimations},
        {btnFight, &AnimationSelector::fightAnimations},
        {btnMusical, &AnimationSelector::musicalAnimations},
        {btnSuperHero, &AnimationSelector::superHeroAnimations},
    };
    for (const Category& c : categories) {
        if (!c.button)
            continue;
        c.button->onClick.AddListener([self = Ref<AnimationSelectorUI>(this), button = c.button, list = c.list] {
            AnimationSelector* from = self ? self->owner.Get() : nullptr;
            if (from && button)
                self->ShowCategory(button.Get(), from->*list);
        });
    }
}

void AnimationSelectorUI::ShowCategory(engine::Button* button, const std::vector<AnimationInfo>& list)
{
    AnimationSelector* selector = owner.Get();
    if (!selector)
        return;
    Init(list, selector->prefab.get(), selector->Forwarder(), true);
    CategoryToggled(button);
    // Remembered so that ShowDialog refills the strip with this category at the next opening.
    selectedAnimationList = list;
    currentAnimation = list;
}

void AnimationSelectorUI::CategoryToggled(engine::Button* button)
{
    // All are greyed first, so no record of the previous button is needed. A null button leaves
    // all of them grey and no current category.
    for (engine::Button* b : {btnDance.Get(), btnExercise.Get(), btnExpression.Get(), btnFight.Get(), btnMusical.Get(), btnSuperHero.Get()})
        if (b)
            if (auto* image = b->GetComponent<engine::Image>())
                image->color = {GREY, GREY, GREY, 1};
    if (button)
        if (auto* image = button->GetComponent<engine::Image>())
            image->color = engine::Color::White();
    currentCategory = button;
}

void AnimationSelectorUI::EnableCanvas(bool status)
{
    if (canvas)
        canvas->object()->SetActive(status);
}

// activeSelf ignores ancestors: a window on a switched-off character still counts as open.
bool AnimationSelectorUI::IsOpen() const { return object()->activeSelf() && canvas && canvas->object()->activeSelf(); }

void AnimationSelectorUI::ShowDialog(bool showToTheRight, Transform* parent, engine::Camera* camera)
{
    // NOTE: a window that never started would open on an empty list: its start fills it.
    Begin();
    // Must be read before Init, which activates the window object: with the canvas object still
    // shown from before, a closed window would then pass for an open one and be hidden. Once open,
    // a second call finds both active and hides the canvas.
    const bool wasOpen = IsOpen();
    if (canvasComp)
        canvasComp->worldCamera = camera;
    if (canvas)
        canvas->SetPivot(showToTheRight ? PIVOT_RIGHT : PIVOT_LEFT);
    if (parent) {
        transform().SetParent(parent, false);
        transform().SetLocalPosition({0, -BELOW_CHARACTER, parent->position().z});
    }
    AnimationSelector* selector = owner.Get();
    Init(selectedAnimationList, selector ? selector->prefab.get() : nullptr, selector ? selector->Forwarder() : nullptr, true);
    EnableCanvas(!wasOpen);
}

void AnimationSelectorUI::OnDisabled()
{
    engine::Component::OnDisabled();
    AnimationSelector* selector = owner.Get();
    Transform* home = selector ? selector->Home() : nullptr;
    // Only an ancestor going out (its own object still active) that is not the palette: the
    // character it hangs on. Checked at the end of the frame, before what was destroyed goes.
    engine::World* world = engine::World::TryCurrent();
    // Skips a window hidden by itself (Init with enable false), one without a home, one already at
    // home, and one whose check is already scheduled.
    if (!world || !object()->activeSelf() || !home || transform().parent() == home || rescueHook != 0)
        return;
    rescueHook = world->AddFrameHook(engine::FramePhase::End, [self = Ref<AnimationSelectorUI>(this)] {
        if (self)
            self->ReturnHomeIfStranded();
    });
}

void AnimationSelectorUI::ReturnHomeIfStranded()
{
    // The hook runs once: it is removed first, so that every return below leaves OnDisabled free
    // to schedule another.
    engine::World::Current().RemoveFrameHook(rescueHook);
    rescueHook = 0;
    AnimationSelector* selector = owner.Get();
    Transform* home = selector ? selector->Home() : nullptr;
    if (!home || transform().parent() == home || object()->isDestroyQueued())
        return;
    // One leaving ancestor at any depth is enough. A character switched off and on again within
    // the frame shows none here, and the window stays with it.
    bool leaving = false;
    for (Transform* t = transform().parent(); t; t = t->parent())
        leaving = leaving || t->object()->isDestroyQueued() || !t->object()->activeSelf();
    if (!leaving)
        return;
    EnableCanvas(false);
    transform().SetParent(home, false);
    transform().SetLocalPosition({0, 0, 0});
    // Drops the host's press listener too, as there is no open window left to close.
    selector->DownOrDragListener();
}

void AnimationSelectorUI::OnDestroyed()
{
    // There may be no current world during shutdown, and then there is no hook to remove.
    if (engine::World* world = engine::World::TryCurrent(); world && rescueHook != 0)
        world->RemoveFrameHook(rescueHook);
    rescueHook = 0;
    engine::Component::OnDestroyed();
}

// ---------------------------------------------------------------- control

void AnimationSelectorButton::OnCreated()
{
    if (!button)
        button = GetComponent<engine::Button>();
    if (button)
        listener = button->onClick.AddListener([self = Ref<AnimationSelectorButton>(this)] {
            if (self)
                self->Open();
        });
}

InteractiveSystem* AnimationSelectorButton::Host() const
{
    // Resolved afresh on each call, so a host that has gone, or a button moved under another
    // parent, is handled by falling through to the next source.
    if (iSystem)
        return iSystem.Get();
    if (auto* host = GetComponentInParent<InteractiveSystem>())
        return host;
    auto* palette = GetComponentInParent<IObject>();
    return palette ? palette->GetISystem() : nullptr;
}

CharacterBehaviour* AnimationSelectorButton::Character() const { return lastPicked.Get(); }

void AnimationSelectorButton::OnFrame()
{
    InteractiveSystem* host = Host();
    IInputSystem* input = host ? host->InputSystem() : nullptr;
    PointerEvent* last = input ? input->LastPointerEvent() : nullptr;
    // No event, or one that holds no object, keeps the earlier pick: the character must still be
    // known when this button itself is pressed.
    if (!last || !last->iObject)
        return;
    // Characters still in the palette are passed over, as are objects that are not characters;
    // neither clears the last pick.
    if (auto* character = dynamic_cast<CharacterBehaviour*>(last->iObject.Get()); character && !character->inPalette)
        lastPicked = character;
}

AnimationSelector* AnimationSelectorButton::Selector() const
{
    if (selector)
        return selector.Get();
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    // The loader's palette may be of another type; the cast then gives none and Open does nothing.
    auto* palette = loader ? dynamic_cast<CharacterPalette*>(loader->characterPalette.Get()) : nullptr;
    return palette ? palette->animationSelector.Get() : nullptr;
}

void AnimationSelectorButton::Open()
{
    AnimationSelector* chooser = Selector();
    CharacterBehaviour* character = lastPicked.Get();
    InteractiveSystem* host = Host();
    engine::Camera* camera = host ? host->Camera() : nullptr;
    if (!chooser || !character || !camera)
        return;
    // The character is fixed at opening, so picking up another one later does not redirect the
    // choice. Its state is looked up at the click, so the animation goes to whichever state is
    // current then.
    chooser->ShowSelectorWindow(&character->transform(), camera, host, [picked = Ref<CharacterBehaviour>(character)](const std::string& name) {
        if (CharacterState* state = picked ? picked->CurrentState() : nullptr)
            state->SetAnimation(name);
    });
}
