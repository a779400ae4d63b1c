/*
 * Runs the credits screen and two helpers, a radio group of toggles and a pool of stars. Section
 * chains rows of rich text into the string that Credits puts in its label on the first frame; from
 * then on Credits moves its own transform each frame and wraps it around the camera's view.
 * CreditsScroller turns one finger's drags into world distances and hands them to Credits, whose
 * own creep rests while the screen is touched. RadioToggleGroup listens to its toggles and
 * corrects their states, guarding against the events it causes itself. Stars recycles a fixed set
 * of copies in turn, while its fade routines drive the alpha of the whole set.
 */
#include "shell/credits.h"

#include "core/framework/stub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

Section& Section::AddTitle(const std::string& title) { return Add("<b>" + title + "</b><br>"); }
Section& Section::AddCategory(const std::string& category)
{
    // The size goes back to 100% inside the same row, so the small print does not run on into the
    // names that follow.
    return Add("<size=60%>" + category + "<size=100%><br>");
}
Section& Section::AddName(const std::string& name) { return Add(name + "<br>"); }
Section& Section::BR() { return Add("<br>"); }
Section& Section::Add(const std::string& text)
{
    output += text;
    return *this;
}

std::string Credits::CreditsText()
{
    Section s;
    s.AddTitle("Plimbo World").AddTitle("Morvane Studio");
    s.AddCategory("Info And Support").AddName("Made with care for young players.").AddName("support@morvane.example");
    s.BR().AddCategory("Privacy Policy").AddName("https://morvane.example/privacy").BR();
    s.AddCategory("Discliamer")
        .Add("<size=70%>All characters and places are made up.<br>Any likeness to real ones is chance.<size=100%><br>");
    s.BR().BR();
    s.AddCategory("Project Lead").AddName("Ada Brinn").AddName("Tomas Vell").AddName("Ilse Marrow").BR();
    const std::pair<const char*, std::vector<const char*>> teams[] = {
        {"Game Design", {"Ada Brinn", "Noor Calla"}},
        {"Core Programming", {"Tomas Vell"}},
        {"Game Programming", {"Piet Oran", "Lia Sarn"}},
        {"Sound Integration", {"Remy Quill"}},
        {"Game Art", {"Ilse Marrow", "Juno Pell"}},
        {"Art Composition", {"Juno Pell"}},
        {"Quality Assurance", {"Keva Roth", "Milo Dray"}},
        {"Game Engine", {"The Plimbo team"}},
    };
    for (const auto& [category, names] : teams) {
        s.AddCategory(category);
        for (const char* name : names)
            s.AddName(name);
        s.BR();
    }
    return s.ToString();
}

void Credits::OnFirstFrame()
{
    if (engine::SceneObject* prefab = titlePrefab.Get()) {
        engine::SceneObject* label = engine::World::Current().Instantiate(*prefab, object());
        label->SetActive(true);
        label->transform().SetLocalScale({1, 1, 1});
        TMP = label->GetComponentInChildren<engine::Text>();
    }
    if (engine::Text* text = TMP.Get())
        text->text = CreditsText();
    else
        engine::Log::Warning("Credits '" + object()->name() + "': no label template; nothing rolls");
    // The main camera replaces whatever the field held. The two limits are worked out only here,
    // so they hold as long as the camera keeps its height and size.
    camera = engine::Camera::main();
    if (engine::Camera* cam = camera.Get()) {
        const float y = cam->transform().position().y;
        bottomLimit = y + cam->orthographicSize;
        topLimit = y - cam->orthographicSize;
    }
}

void Credits::OnFrame()
{
    // A held touch or mouse button stops the creep, so that a drag passed on by CreditsScroller is
    // the only thing moving the text.
    if (engine::Input::touchCount() == 0 && !engine::Input::GetMouseButton(0))
        Move(ROLL_PER_FRAME);
    engine::Text* text = TMP.Get();
    engine::Camera* cam = camera.Get();
    if (!text || !cam)
        return;
    bounds = text->textBounds();
    const float y = transform().position().y;
    const float bottom = bounds.min().y / UNITS_PER_WORLD + y;
    const float top = bounds.max().y / UNITS_PER_WORLD + y;
    // View height plus text height carries the text from just past one edge to just inside the
    // other. With the camera at 0, a size of 5 and a text 30 high, the jump is 40: a bottom at
    // 5.01 goes to -34.99 and the top to -4.99. That is not below topLimit (-5), so the next frame
    // does not jump back.
    const float jump = 2 * cam->orthographicSize + bounds.size().y / UNITS_PER_WORLD;
    if (bottom > bottomLimit)
        Move(-jump);
    else if (top < topLimit)
        Move(jump);
}

void Credits::Move(float dy) { transform().Translate({0, dy, 0}); }

namespace Morvane::UI {

void CreditsScroller::OnFirstFrame()
{
    // A collider set in the scene wins; the one on this object is only the fallback.
    if (!collider2D)
        collider2D = GetComponent<engine::BoxCollider2D>();
    if (engine::BoxCollider2D* box = collider2D.Get())
        box->SetSize({100, 100});
    camera = engine::Camera::main();
}

// Without a camera this gives the raw screen y, so drag distances are then in screen units.
float CreditsScroller::WorldY(const engine::PointerEventData& e) const
{
    engine::Camera* cam = camera.Get();
    return cam ? cam->ScreenToWorldPoint({e.position.x, e.position.y, 0}).y : e.position.y;
}

void CreditsScroller::OnPointerPressed(engine::PointerEventData& e)
{
    if (pId != NO_POINTER)
        return;
    pId = e.pointerId;
    start = WorldY(e);
}

void CreditsScroller::OnPointerDragged(engine::PointerEventData& e)
{
    if (e.pointerId != pId)
        return;
    const float y = WorldY(e);
    if (Credits* c = credits.Get())
        c->OnDrag(y - start);
    // Moving start along makes each event pass on only its own step: a press at 2 followed by
    // drags to 2.5 and 2.7 sends 0.5 and 0.2, not 0.5 and 0.7.
    start = y;
}

void CreditsScroller::OnPointerReleased(engine::PointerEventData& e)
{
    if (e.pointerId == pId)
        pId = NO_POINTER;
}

} // namespace Morvane::UI

void RadioToggleGroup::OnCreated()
{
    if (toggles.empty())
        return;
    // Each listener id is kept with its toggle, because OnDestroyed needs both to take the
    // listener off again.
    for (const engine::Ref<engine::Toggle>& t : toggles)
        if (engine::Toggle* toggle = t.Get())
            listeners.push_back({t, toggle->onValueChanged.AddListener([this](bool on) { OnToggleStateChanged(on); })});
    if (!currentOn)
        SetCurrentToggle(toggles.front().Get());
}

// The listeners capture this, so they have to go before the group does; a toggle that is already
// gone is passed over.
void RadioToggleGroup::OnDestroyed()
{
    for (auto& [t, id] : listeners)
        if (engine::Toggle* toggle = t.Get())
            toggle->onValueChanged.RemoveListener(id);
    listeners.clear();
}

// Switches the given toggle on and all others in the list off. A null toggle, or one outside the
// list, leaves every listed one off. While setting is true, OnToggleStateChanged ignores the
// events raised here, which would otherwise call back into this method halfway through the loop.
void RadioToggleGroup::SetCurrentToggle(engine::Toggle* toggle)
{
    setting = true;
    for (const engine::Ref<engine::Toggle>& t : toggles)
        if (engine::Toggle* each = t.Get())
            each->SetIsOn(each == toggle);
    setting = false;
    currentOn = toggle;
}

// The event does not say which toggle changed, so the states are searched. With A current,
// switching B on finds B and makes it current, which turns A off. Switching A off finds no other
// toggle on, so A is switched on again below.
void RadioToggleGroup::OnToggleStateChanged(bool)
{
    if (setting)
        return;
    for (const engine::Ref<engine::Toggle>& t : toggles)
        if (engine::Toggle* each = t.Get(); each && each->isOn() && each != currentOn.Get()) {
            SetCurrentToggle(each);
            return;
        }
    if (engine::Toggle* current = currentOn.Get()) {
        setting = true;
        current->SetIsOn(true);
        setting = false;
    }
}

void Stars::OnCreated()
{
    // The scene's buttons and animations start the fades by name.
    RegisterMethod("FadeInStars", [this] { StartCoroutine(FadeInStars()); });
    RegisterMethod("FadeOutStars", [this] { StartCoroutine(FadeOutStars()); });
    if (maxCount <= 0)
        engine::Log::Warning("Stars '" + object()->name() + "': maxCount " + std::to_string(maxCount) +
                             "; no star is respawned");
}

void Stars::OnFirstFrame()
{
    stars.clear();
    engine::SceneObject* original = star.Get();
    if (!original)
        return;
    // A negative maxCount would become a huge size in the cast, hence the floor of 0.
    stars.reserve(static_cast<size_t>(std::max(maxCount, 0)));
    for (int i = 0; i < maxCount; ++i) {
        engine::SceneObject* copy = engine::World::Current().Instantiate(*original, object());
        copy->transform().SetLocalPosition({0, 0, 0});
        copy->SetActive(false);
        stars.push_back({copy, &copy->transform(), copy->GetComponent<engine::SpriteRenderer>()});
    }
    // Has to follow the loop, since it reaches only stars already in the pool.
    SetAlpha(0);
}

void Stars::OnFrame()
{
    if (timeCounter <= timeBetweenSpawn) {
        timeCounter += engine::Time::deltaTime();
        return;
    }
    // An empty pool respawns nothing (and must not take a modulo by zero).
    if (stars.empty() || maxCount <= 0)
        return;
    // Stars are reused in turn: with maxCount 3 the order is 0, 1, 2, 0. A star stays where it is
    // until its turn comes round, so once the first round is over the whole pool is showing.
    Star& s = stars[static_cast<size_t>(indexCounter) % stars.size()];
    if (engine::SceneObject* o = s.object.Get()) {
        o->SetActive(false);
        const float z = transform().position().z;
        o->transform().SetPosition({engine::Random::Range(minValues.x, maxValues.x),
                                    engine::Random::Range(minValues.y, maxValues.y), z});
        o->transform().SetLocalScale({1, 1, 1});
        o->SetActive(true);
    }
    indexCounter = (indexCounter + 1) % maxCount;
    timeCounter = 0;
}

// Inactive stars are set as well, so one that is respawned later appears with the alpha of the
// rest.
void Stars::SetAlpha(float a)
{
    for (Star& s : stars)
        if (engine::SpriteRenderer* r = s.renderer.Get())
            r->color.a = a;
}

engine::Routine Stars::FadeInStars()
{
    co_await engine::NextFrame{};
    // Alpha rises by 0.5 a second, so the fade takes about two seconds at any frame rate; a frame
    // of 0.02 seconds adds 0.01.
    for (float a = 0; a <= 1; a += engine::Time::deltaTime() * 0.5f) {
        SetAlpha(a);
        co_await engine::NextFrame{};
    }
}

engine::Routine Stars::FadeOutStars()
{
    co_await engine::NextFrame{};
    // Starts from 1 whatever alpha the stars have at that moment.
    for (float a = 1; a >= 0; a -= engine::Time::deltaTime() * 0.5f) {
        SetAlpha(a);
        co_await engine::NextFrame{};
    }
}
