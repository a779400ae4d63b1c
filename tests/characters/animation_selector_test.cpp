// The animation selector: its window beside a character, the categories, the names it hands on, the
// press that closes it, and the window's life across its character's unload and the scene loads.
#include "character_support.h"
#include "characters/palette/animation_selector.h"
#include "characters/palette/register_palette.h"
#include "engine/ui/graphic.h"

using chartest::CharacterTest;
using engine::Vector2;
using engine::Vector3;

namespace {

// The fixture holds a selector with its two templates and its lists; Scene adds the host and the
// two characters, and Open stands in for whoever asks for an animation, keeping the names handed
// back in `picked`. Scene has to run before Open, Listeners or Items, since it makes the host and
// its Init makes the window.
class SelectorTest : public CharacterTest {
protected:
    SelectorTest()
    {
        RegisterPaletteComponents();
        palette = world.CreateObject("Palette");
        selector = palette->AddComponent<AnimationSelector>();
        selector->animationSelectorUI = WindowTemplate();
        selector->prefab = ItemTemplate();
        // Tests address these by index: item 0 has dots and a thumbnail, item 1 a plain name
        // without a picture, item 2 a picture without a clip. The fight, musical and super hero
        // lists are left empty.
        selector->danceAnimations = {Info("Dance.Hip.01", red), Info("Dance"), {nullptr, red}};
        selector->exerciseAnimations = {Info("Exercise.Jump")};
        selector->expressionAnimations = {Info("Idle")};
    }

    static AnimationInfo Info(const std::string& clip, std::shared_ptr<engine::Sprite> thumb = nullptr)
    {
        return {AnimationClip::Named(clip), std::move(thumb)};
    }

    // The window as the bundle has it: six category buttons and the item strip on a world canvas.
    static std::shared_ptr<engine::Template> WindowTemplate()
    {
        // The tree is built outside the world. AdoptChild takes each child over and returns a
        // plain pointer, so `canvas`, `ui` and the rest stay usable while `root` is filled, until
        // the template takes the whole tree.
        auto root = std::make_unique<engine::SceneObject>("AnimationSelectorWindow");
        auto* ui = root->AddComponent<AnimationSelectorUI>();
        engine::SceneObject* canvas = root->AdoptChild(std::make_unique<engine::SceneObject>("Canvas"));
        ui->canvas = canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
        canvas->AddComponent<engine::Image>();
        // Pointers to the six button fields, so that one loop can build a button and store it in
        // its field: btnDance becomes Category0, btnSuperHero Category5.
        engine::Ref<engine::Button>* buttons[] = {&ui->btnDance, &ui->btnExercise, &ui->btnExpression,
                                                  &ui->btnFight, &ui->btnMusical, &ui->btnSuperHero};
        int i = 0;
        for (auto* b : buttons) {
            engine::SceneObject* o = canvas->AdoptChild(std::make_unique<engine::SceneObject>("Category" + std::to_string(i++)));
            o->AddComponent<engine::Image>();
            *b = o->AddComponent<engine::Button>();
        }
        engine::SceneObject* content = canvas->AdoptChild(std::make_unique<engine::SceneObject>("Content"));
        ui->content = &content->AddComponent<engine::RectTransform>()->transform();
        return std::make_shared<engine::Template>(std::move(root));
    }

    // A frame image with the thumbnail image inside it.
    static std::shared_ptr<engine::Template> ItemTemplate()
    {
        auto root = std::make_unique<engine::SceneObject>("AnimationItem");
        root->AddComponent<engine::Image>();
        root->AddComponent<engine::Button>();
        // This image comes after the frame's own among the item's images, so a test finds the
        // thumbnail at index 1.
        root->AdoptChild(std::make_unique<engine::SceneObject>("Thumbnail"))->AddComponent<engine::Image>();
        return std::make_shared<engine::Template>(std::move(root));
    }

    // Read anew from the selector at each call, because the window can be destroyed and replaced.
    // It may be null, and Items does not check for that.
    AnimationSelectorUI* Window() const { return selector->selector.Get(); }
    // The live items of the shown list, in order.
    std::vector<engine::SceneObject*> Items() const
    {
        std::vector<engine::SceneObject*> out;
        engine::Transform* content = Window()->content.Get();
        // Items of a list just replaced can still hang under the content while they wait to be
        // destroyed; counting them would mix the old category with the new one.
        for (int i = 0; i < content->childCount(); ++i)
            if (engine::SceneObject* o = content->GetChild(i)->object(); o->activeSelf() && !o->isDestroyQueued())
                out.push_back(o);
        return out;
    }
    // Invokes the button directly and sends no press through the host's input, so a click made
    // this way does not set off the listener that closes the window.
    static void Click(engine::SceneObject* o) { o->GetComponent<engine::Button>()->onClick.Invoke(); }
    // Counts whatever listens on the host, not the selector alone, so a test that expects 0 also
    // relies on nothing else here listening.
    int Listeners() const { return host->InputSystem()->downOrDragListener.Count(); }

    // A scene with an adult at `x` and a kid at -x (the camera is at 0).
    CharacterBehaviour* Scene(float x = -4)
    {
        BuildHost();
        CharacterBehaviour* adult = MakeCharacter("Adult", {x, -4, 0});
        kid = MakeCharacter("Kid", {-x, -4, 0});
        Attach();
        Load();
        Steps(2);
        // Init comes after the load and names the palette as the window's home, the parent it goes
        // back to when its character is unloaded or the selector is set up again.
        selector->Init(&palette->transform());
        return adult;
    }

    // Calling this for the character whose window is already open closes it, so two calls in a row
    // are a close and a reopen, or the other way round.
    void Open(CharacterBehaviour* c)
    {
        selector->ShowSelectorWindow(&c->transform(), host->Camera(), host, [this](const std::string& n) { picked.push_back(n); });
    }

    // Member initialisers run before the constructor's body, so this sprite exists when the lists
    // there are filled, although it is declared below.
    std::shared_ptr<engine::Sprite> red = engine::Sprite::CreateRectangle({1, 1}, engine::Color::Red());
    engine::SceneObject* palette = nullptr;
    AnimationSelector* selector = nullptr;
    std::vector<std::string> picked;
    CharacterBehaviour* kid = nullptr;
};

TEST_F(SelectorTest, AnItemHandsItsClipsNameWithUnderscoresForDotsAndShowsItsThumbnail)
{
    CharacterBehaviour* adult = Scene();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->transform().parent(), &palette->transform());
    EXPECT_FALSE(Window()->IsOpen()) << "made closed";

    // The window never ran its start (it was hidden): the first open shows the dance list all the same.
    Open(adult);
    ASSERT_TRUE(Window()->IsOpen());
    std::vector<engine::SceneObject*> items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetComponentsInChildren<engine::Image>()[1]->sprite, red);
    Click(items[0]);
    Click(items[1]);
    // The entry still takes up a place in the list, hence three items above but two names below.
    Click(items[2]); // no clip: nothing
    EXPECT_EQ(picked, (std::vector<std::string>{"Dance_Hip_01", "Dance"}));
    EXPECT_EQ(AnimationSelectorUI::ReplaceDotIfAny("a.b..c"), "a_b__c");
    EXPECT_EQ(AnimationSelectorUI::Instance(), Window());
}

TEST_F(SelectorTest, TheWindowOpensOnTheCharactersFarSideOfTheCameraBelowIt)
{
    struct Case {
        float x; // from the camera
        Vector2 pivot;
    };
    // A pivot of -0.25 puts the window from 0.25 to 1.25 of its width to the right of its
    // position, and 1.25 puts it as far to the left. On either side it opens from the character
    // towards the camera.
    for (const Case c : {Case{-4, {-0.25f, 0}}, Case{4, {1.25f, 0}}}) {
        SCOPED_TRACE(c.x < 0 ? "left of the camera" : "right of the camera");
        CharacterBehaviour* adult = Scene(c.x);
        // The case's x is an offset, so the character is placed from where the camera really
        // stands rather than from 0.
        const float camera = host->Camera()->transform().position().x;
        adult->transform().SetPosition({camera + c.x, -4, 3});
        Open(adult);
        EXPECT_EQ(Window()->canvas->pivot(), c.pivot);
        EXPECT_EQ(Window()->transform().parent(), &adult->transform());
        EXPECT_EQ(Window()->transform().localPosition(), (Vector3{0, -1.5f, 3}));
        EXPECT_EQ(Window()->canvasComp->worldCamera.Get(), host->Camera());
        // This second call closes the window before the host goes. The palette is no child of the
        // host, so the selector lives on and the next pass calls Init on it again.
        Open(adult);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(SelectorTest, ASecondOpenClosesItAndAnyPressClosesItAndStopsListening)
{
    CharacterBehaviour* adult = Scene();
    Open(adult);
    ASSERT_TRUE(Window()->IsOpen());
    EXPECT_EQ(Listeners(), 1);
    Open(adult);
    EXPECT_FALSE(Window()->IsOpen()) << "opened twice without a press";
    // The listener is neither added twice nor taken away by this way of closing; the press below
    // is what removes it.
    EXPECT_EQ(Listeners(), 1) << "still one listener";
    Open(adult);
    ASSERT_TRUE(Window()->IsOpen());

    Down(0, {6, 2}); // anywhere in the scene
    EXPECT_FALSE(Window()->IsOpen());
    EXPECT_EQ(Listeners(), 0);
    EXPECT_FALSE(selector->IsListening());
    // The pointer is released first, so that the Down after it is a new press and not the old one
    // held.
    Up(0, {6, 2});
    Down(0, {6, 2});
    EXPECT_FALSE(Window()->IsOpen()) << "the next press opens nothing";
}

TEST_F(SelectorTest, ACategoryButtonShowsItsListAndIsTheOnlyWhiteOne)
{
    CharacterBehaviour* adult = Scene();
    Open(adult);
    AnimationSelectorUI* ui = Window();
    ui->btnExercise->onClick.Invoke();
    std::vector<engine::SceneObject*> items = Items();
    ASSERT_EQ(items.size(), 1u);
    Click(items[0]);
    EXPECT_EQ(picked, std::vector<std::string>{"Exercise_Jump"});
    EXPECT_EQ(ui->currentCategory.Get(), ui->btnExercise.Get());
    // The loop checks both sides: the five others must have exactly this grey (144/255), and the
    // count shows that one button is white, not none.
    int white = 0;
    for (engine::Button* b : {ui->btnDance.Get(), ui->btnExercise.Get(), ui->btnExpression.Get(), ui->btnFight.Get(),
                              ui->btnMusical.Get(), ui->btnSuperHero.Get()}) {
        const engine::Color color = b->GetComponent<engine::Image>()->color;
        if (color == engine::Color::White())
            ++white;
        else
            EXPECT_EQ(color, (engine::Color{0.5647059f, 0.5647059f, 0.5647059f, 1}));
    }
    EXPECT_EQ(white, 1);

    // Closed and opened again, it shows the category chosen last.
    Open(adult);
    // The first call closed the window and this one opens it. One item means the exercise list was
    // kept; a fall back to the dance list would give three.
    Open(adult);
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(SelectorTest, TheWindowOutlivesItsCharactersUnloadAndOneWindowServesEveryScene)
{
    CharacterBehaviour* adult = Scene();
    Open(adult);
    // Held as a Ref, so the check after the unload can tell whether the window itself survived,
    // apart from what the selector points at.
    engine::Ref<AnimationSelectorUI> window = Window();
    // At this moment the window is a child of the adult, so it has to be moved out before the
    // adult's objects go, or it would go with them.
    adult->UnloadObject(); // the palette takes it out of the scene
    Steps(1);
    ASSERT_TRUE(window);
    EXPECT_EQ(Window(), window.Get());
    EXPECT_EQ(window->transform().parent(), &palette->transform());
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(Listeners(), 0);
    Open(kid);
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(window->transform().parent(), &kid->transform());

    // A window destroyed outright is made anew at the next open.
    world.DestroyImmediate(window->object());
    // One call has to both make the window and open it, even though the old one was open when it
    // was destroyed.
    Open(kid);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->IsOpen());

    // Every scene load sets the selector up again: the window there is reused, closed at home.
    engine::Ref<AnimationSelectorUI> second = Window();
    // The window is open beside the kid here, so Init must close it, bring it home and drop the
    // listener. The second call shows that repeating it changes nothing.
    selector->Init(&palette->transform());
    selector->Init(&palette->transform());
    EXPECT_EQ(Window(), second.Get());
    EXPECT_EQ(second->transform().parent(), &palette->transform());
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(Listeners(), 0);
    // A closed window is hidden, so inactive objects have to be included or the search would miss
    // it.
    EXPECT_EQ(world.FindObjectsOfType<AnimationSelectorUI>(engine::Inactive::Include).size(), 1u);
}

TEST_F(SelectorTest, TheButtonOpensTheWindowBesideTheCharacterPickedUpLastAndItsStatePlaysTheChoice)
{
    CharacterBehaviour* adult = Scene();
    engine::SceneObject* control = world.CreateObject("SelectorButton", hostObject);
    control->AddComponent<engine::Image>();
    control->AddComponent<engine::Button>();
    auto* opener = control->AddComponent<AnimationSelectorButton>();
    opener->selector = selector;
    Steps(1);
    opener->Open();
    EXPECT_EQ(Window()->transform().parent(), &palette->transform()) << "nobody picked up yet: nothing";

    // The adult is pressed first and the kid second, so the kid is the one picked up last.
    Down(0, {-4, -2});
    Steps(1);
    Up(0, {-4, -2});
    Down(0, {4, -2});
    Steps(1);
    Up(0, {4, -2});
    Steps(1);
    EXPECT_EQ(opener->Character(), kid);
    // Goes through the button's own event this time, which shows that the component has hooked
    // itself to the button beside it.
    control->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(Window()->IsOpen());
    EXPECT_EQ(Window()->transform().parent(), &kid->transform());
    // This name has no dots, so it reaches the kid unchanged and matches the animator state
    // checked below.
    Click(Items()[1]); // "Dance"
    Steps(1);
    EXPECT_TRUE(kid->CurrentState()->IsDoingSpecialAnimation);
    EXPECT_EQ(AnimatorOf(*kid).GetCurrentStateName(), "Dance");
    EXPECT_FALSE(adult->CurrentState()->IsDoingSpecialAnimation);
}

} // namespace
