#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/input/pointer.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

// The credits' rich text, one row per call; calls chain.
class Section {
public:
    Section& AddTitle(const std::string& title);
    Section& AddCategory(const std::string& category);
    Section& AddName(const std::string& name);
    Section& BR();
    Section& Add(const std::string& text);
    const std::string& ToString() const { return output; }

    std::string output;
};

// The credits roll: one rich-text label that creeps up while nobody touches the screen and wraps
// to the other side of the view once it has left it, so it never ends. Units: the label's bounds
// are canvas units, a hundred to a world unit.
class Credits : public engine::Component {
public:
    static constexpr float ROLL_PER_FRAME = 0.01f; // world units, per frame rather than per second
    static constexpr float UNITS_PER_WORLD = 100;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("camera", &Credits::camera);
        f.Field("titlePrefab", &Credits::titlePrefab);
    }

    // The fixed credits text.
    static std::string CreditsText();

    void OnFirstFrame() override;
    void OnFrame() override;
    void Move(float dy);
    void OnDrag(float dy) { Move(dy); }

    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::SceneObject> titlePrefab;
    engine::Ref<engine::Text> TMP;
    engine::Bounds bounds;
    float bottomLimit = 0; // world y of the view's top edge
    float topLimit = 0;    // and of its bottom edge
};

namespace Morvane::UI {

// Lets one finger drag the credits; a second finger is ignored while the first is followed.
class CreditsScroller : public engine::Component,
                        public engine::PointerDownHandler,
                        public engine::PointerDragHandler,
                        public engine::PointerUpHandler {
public:
    static constexpr int NO_POINTER = -999;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("credits", &CreditsScroller::credits);
        f.Field("collider2D", &CreditsScroller::collider2D);
    }

    // The collider grows to catch touches over the whole screen.
    void OnFirstFrame() override;
    void OnPointerPressed(engine::PointerEventData& e) override;
    void OnPointerDragged(engine::PointerEventData& e) override;
    void OnPointerReleased(engine::PointerEventData& e) override;

    engine::Ref<Credits> credits;
    engine::Ref<engine::BoxCollider2D> collider2D;
    engine::Ref<engine::Camera> camera;
    int pId = NO_POINTER;
    float start = 0;

private:
    float WorldY(const engine::PointerEventData& e) const;
};

} // namespace Morvane::UI

// Keeps exactly one of its toggles on: switching the current one off switches it on again.
class RadioToggleGroup : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("currentOn", &RadioToggleGroup::currentOn);
        f.Field("toggles", &RadioToggleGroup::toggles);
    }

    void OnCreated() override;
    void OnDestroyed() override;
    void SetCurrentToggle(engine::Toggle* toggle);
    void OnToggleStateChanged(bool on);

    engine::Ref<engine::Toggle> currentOn;
    std::vector<engine::Ref<engine::Toggle>> toggles;

private:
    std::vector<std::pair<engine::Ref<engine::Toggle>, int>> listeners;
    bool setting = false; // SetCurrentToggle's own switching raises the events it listens to
};

// A pool of twinkling stars respawned one at a time at random points of a box; their alpha starts
// at 0 and only the fades change it.
class Stars : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("star", &Stars::star);
        f.Field("maxCount", &Stars::maxCount);
        f.Field("maxValues", &Stars::maxValues);
        f.Field("minValues", &Stars::minValues);
        f.Field("timeBetweenSpawn", &Stars::timeBetweenSpawn);
    }

    struct Star {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::Transform> transform;
        engine::Ref<engine::SpriteRenderer> renderer;
    };

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    engine::Routine FadeInStars();
    engine::Routine FadeOutStars();

    engine::Ref<engine::SceneObject> star;
    int maxCount = 0;
    engine::Vector2 maxValues;
    engine::Vector2 minValues;
    int indexCounter = 0;
    float timeCounter = 0;
    std::vector<Star> stars;
    float timeBetweenSpawn = 1; // seconds

private:
    void SetAlpha(float a);
};
