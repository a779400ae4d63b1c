/*
 * Moves the creator's scene between its two views and decides where characters go in each. A tap
 * on the switch or the back key claims the change with BeginViewChange, then starts a coroutine
 * that fades out, lets the host swap camera track and characters, fades in and gives the claim
 * back with EndViewChange. The host's isCreatorMode flag ties the parts together: the touch
 * dispatcher, the drop area and the switch all ask it before acting. Palette work goes through
 * BoundPalette, so a scene without a palette logs instead of failing.
 */
#include "characters/creator/creator_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "characters/character/character_behaviour.h"
#include "characters/creator/character_creator.h"
#include "characters/palette/batch_palette_content.h"
#include "characters/palette/character_database.h"
#include "characters/palette/character_palette.h"
#include "core/framework/transition_manager.h"
#include "core/framework/utilities.h"
#include "core/scene/id.h"
#include "core/scene/io_scrolling_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "objects/seats.h"

using engine::JsonNode;
using engine::Ref;
using engine::Vector2;
using Character::Creator::CharacterCreator;

namespace {
// Cuts spaces, tabs and line ends from both ends and keeps inner ones: " a b\n" gives "a b". A
// string of blanks only is emptied by the first loop, so the result is empty.
std::string Trimmed(std::string s)
{
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}
} // namespace

// ---------------------------------------------------------------- the host

void CharacterCreatorInteractiveSystem::OnCreated()
{
    InteractiveSystem::OnCreated();
    // Assigned after the base set-up, so this dispatcher replaces any that iInputSystem already
    // held.
    iInputSystem = std::make_unique<Character::Creator::CharacterCreatorInputSystem>(*this);
}

engine::Routine CharacterCreatorInteractiveSystem::OnSceneLoaded(JsonNode config)
{
    engine::Log::Info("Scene Loaded ");
    _configData = config;
    // The entities are registered below with the play-mode handler already chosen, so they
    // initialise for play; the handler hears of the load before any of them.
    handler = &gameplay;
    gameplay.iSystem = this;
    gameplay.OnSceneLoaded(config);
    if (CharacterCreator* creator = characterCreator.Get())
        creator->Init(this);
    else
        engine::Log::Error("CharacterCreatorInteractiveSystem '" + object()->name() + "': no characterCreator");
    isCreatorMode = false;
    changingView = false;
    // Without the key the id is cleared, so one left from an earlier load can't make LoadAll run
    // below.
    if (config.HasKey("sceneId"))
        sceneId = Trimmed(config["sceneId"].AsString());
    else
        sceneId.reset();

    // The named local keeps the routine alive for the whole wait. The release starts only when the
    // hand-over has finished, and the arrangement only after both.
    engine::Routine handOver = HandOver();
    co_await handOver;
    engine::Routine release = ReleaseAll();
    co_await release;
    if (sceneId) {
        engine::Routine load = LoadAll();
        co_await load;
    }
}

void CharacterCreatorInteractiveSystem::OnSceneUnload()
{
    engine::Log::Info("Scene OnSceneUnload");
    gameplay.paletteObjects.clear();
}

void CharacterCreatorInteractiveSystem::RegisterTouchCollider(engine::Collider2D* collider, IObject* object)
{
    if (collider)
        collider->transform().SetLocalScale({1, 1, 1});
    InteractiveSystem::RegisterTouchCollider(collider, object);
}

// Binding a palette re-arms the one-time warning, so a later loss is logged again; binding null
// leaves the flag as it is.
void CharacterCreatorInteractiveSystem::SetCharacterPalette(CharacterPalette* value)
{
    palette = value;
    if (value)
        warnedNoPalette = false;
}

CharacterPalette* CharacterCreatorInteractiveSystem::BoundPalette(const char* operation) const
{
    // A palette without a database counts as unbound, so a non-null result had its database at the
    // time of the check.
    if (CharacterPalette* p = palette.Get(); p && p->Database())
        return p;
    if (!warnedNoPalette) {
        warnedNoPalette = true;
        engine::Log::Warning(std::string("CharacterCreatorInteractiveSystem: no character palette is bound (was the scene "
                                         "entered without the navigator?); ") +
                             operation + " and every other creator operation do nothing");
    }
    return nullptr;
}

// Tests and claims in one call. Whoever gets true must see to it that EndViewChange runs, or later
// taps and back keys are swallowed without effect.
bool CharacterCreatorInteractiveSystem::BeginViewChange()
{
    if (changingView)
        return false;
    changingView = true;
    return true;
}

// False means either that there is no creator or that it refused; the drop area treats both alike
// and offers the character to the palette instead.
bool CharacterCreatorInteractiveSystem::SetCharacter(CharacterBehaviour* character, bool saveFirst)
{
    CharacterCreator* creator = characterCreator.Get();
    return creator && creator->SetCharacter(character, true, saveFirst);
}

void CharacterCreatorInteractiveSystem::SwitchToCreator()
{
    if (IOScrollingObject* scroller = ScrollingListner()) {
        scroller->SetMultilevelIndex(1, true);
        scroller->camPosition.x = 0;
        scroller->lockX = true;
    }
    // Set before the palette is looked up, so the view counts as open even when the early return
    // below leaves the characters where they are.
    isCreatorMode = true;

    CharacterPalette* strip = BoundPalette("opening the creator");
    BatchPaletteContent* content = strip ? strip->Content() : nullptr;
    if (!content)
        return;
    // The stand's character is spared because Open hands it to the chamber right after this call.
    // With A, B and C in the list and A on the stand, B and C go back to the strip and A stays.
    const CharacterBehaviour* standing = characterSpawner ? characterSpawner->Current() : nullptr;
    // A copy: each drop takes its character off the handler's list.
    const std::vector<Ref<IObject>> inScene = gameplay.paletteObjects;
    for (const Ref<IObject>& o : inScene) {
        // Null references and objects of other kinds both come out of the cast as null and are
        // skipped.
        auto* po = dynamic_cast<PaletteObject*>(o.Get());
        if (!po || po == standing)
            continue;
        content->OnCharacterDropped(po);
        content->UpdatePositions(false);
    }
}

void CharacterCreatorInteractiveSystem::SwitchToScene()
{
    if (IOScrollingObject* scroller = ScrollingListner()) {
        scroller->lockX = false;
        scroller->SetMultilevelIndex(0, true);
    }
    CharacterCreator* creator = characterCreator.Get();
    // Read now because the creator's reference is cleared further down. With no creator or an
    // empty chamber it is null, and the stand is given that null.
    CharacterBehaviour* dressed = creator ? creator->character.Get() : nullptr;
    if (creator)
        creator->StopChamberMove();
    if (characterSpawner)
        characterSpawner->SetCharacter(dressed);
    // Cleared only once the stand has the character. A reference left here would make the next
    // Open believe the chamber is filled and skip its random pick when the stand is empty.
    if (creator)
        creator->character = nullptr;
    isCreatorMode = false;
}

// ---------------------------------------------------------------- the dispatcher

namespace Character::Creator {

CharacterCreatorInputSystem::CharacterCreatorInputSystem(InteractiveSystem& host)
    : IInputSystem(host), creatorInteractiveSystem(dynamic_cast<CharacterCreatorInteractiveSystem*>(&host))
{
}

// A host of another kind leaves the reference null, and the dispatcher then behaves like its base.
void CharacterCreatorInputSystem::OverlappingListeners(Vector2 worldPoint, const std::function<bool(IObject*)>& visit)
{
    CharacterCreatorInteractiveSystem* host = creatorInteractiveSystem.Get();
    if (!host || !host->IsCreatorMode()) {
        IInputSystem::OverlappingListeners(worldPoint, visit);
        return;
    }
    // The filter wraps visit: a candidate that is no palette answers false and visit never hears
    // of it, while a palette gets visit's own answer.
    IInputSystem::OverlappingListeners(worldPoint, [&](IObject* o) { return dynamic_cast<CharacterPalette*>(o) && visit(o); });
}

} // namespace Character::Creator

// ---------------------------------------------------------------- the drop area

namespace Common::Scripts::CharacterCreator {

void CharacterDropArea::Init()
{
    id = ID::CHARACTER_SPAWNER;
    // Null under a host of another kind; OnHandleInteractee then refuses whatever is dropped.
    creatorInteractiveSystem = dynamic_cast<CharacterCreatorInteractiveSystem*>(GetISystem());
}

bool CharacterDropArea::OnHandleInteractee(IObject* interactee)
{
    CharacterCreatorInteractiveSystem* host = creatorInteractiveSystem.Get();
    auto* character = dynamic_cast<CharacterBehaviour*>(interactee);
    if (!character || !host || !host->IsCreatorMode())
        return false;
    if (host->SetCharacter(character, true))
        return true;
    // Reached when the creator did not take the character. The palette's answer becomes this one,
    // and with no palette bound the drop counts as not handled.
    CharacterPalette* strip = host->BoundPalette("a drop on the chamber");
    return strip && strip->OnHandleInteractee(character);
}

} // namespace Common::Scripts::CharacterCreator

// ---------------------------------------------------------------- the switch

void CreatorSwitch::Init()
{
    creatorIsystem = dynamic_cast<CharacterCreatorInteractiveSystem*>(GetISystem());
    if (!creatorIsystem)
        engine::Log::Error("CreatorSwitch '" + object()->name() + "': its host is no creator host; taps do nothing");
}

IObject* CreatorSwitch::OnPointerDown(Vector2, int) { return nullptr; }

bool CreatorSwitch::OnTap(Vector2, int)
{
    CharacterCreatorInteractiveSystem* host = creatorIsystem.Get();
    // The order counts: a tap while the creator view is open ends before BoundPalette and so can't
    // use up the one-time warning.
    if (!host || host->IsCreatorMode() || !host->BoundPalette("the creator switch"))
        return true;
    // Claimed after the other checks, since from here on only Open gives the claim back.
    if (!host->BeginViewChange())
        return true;
    StartCoroutine(Open());
    return true;
}

engine::Routine CreatorSwitch::Open()
{
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine out = fade->FadeOut();
        co_await out;
    }
    // Read again after the wait instead of being carried across it, as the object may have gone
    // while the fade ran.
    CharacterCreatorInteractiveSystem* host = creatorIsystem.Get();
    CharacterCreator* creator = characterCreator.Get();
    if (host)
        host->SwitchToCreator();
    // Goes to the creator directly because the host's SetCharacter always eases. Between the fades
    // the character is simply put in place, and nothing is saved first.
    if (creator && characterSpawner)
        if (CharacterBehaviour* standing = characterSpawner->Current())
            creator->SetCharacter(standing, false, false);
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine in = fade->FadeIn();
        co_await in;
    }
    host = creatorIsystem.Get();
    creator = characterCreator.Get();
    // The chamber is still empty, so the stand had nobody to give or the creator refused. A random
    // custom character comes in after the fade, eased, so its arrival can be seen.
    if (host && creator && !creator->character) {
        CharacterPalette* strip = host->BoundPalette("the creator switch");
        CharacterDatabase* store = strip ? strip->Database() : nullptr;
        if (store) {
            const std::unique_ptr<PaletteTab> custom = store->GetCustomCharactersTab();
            // Without a custom tab the choice is made from an empty list. Whatever id results is
            // used only if the cache has a CharacterBehaviour for it.
            const std::string id = Utilities::GetRandom(custom ? custom->characters : std::vector<std::string>{});
            if (auto* chosen = dynamic_cast<CharacterBehaviour*>(store->FetchCharacterFromCache(id))) {
                // Taken off the strip before it enters the chamber, so that it is not in both
                // places.
                if (BatchPaletteContent* content = strip->Content())
                    content->RemoveObjectFromPalette(chosen);
                host->SetCharacter(chosen, false);
            }
        }
    }
    if (host)
        host->EndViewChange();
}

bool CreatorSwitch::OnBackButton()
{
    CharacterCreatorInteractiveSystem* host = creatorIsystem.Get();
    // The creator view, not the camera track: a vertical drag in the scene view reaches track 1 too.
    if (!host || !host->IsCreatorMode())
        return false;
    // True without acting: the key is consumed and the creator view stays open.
    if (!host->BoundPalette("the back key") || !host->BeginViewChange())
        return true;
    // Saved before Close starts, while the creator still refers to the character; SwitchToScene
    // clears that reference.
    if (CharacterCreator* creator = characterCreator.Get())
        creator->SaveData();
    StartCoroutine(Close());
    return true;
}

engine::Routine CreatorSwitch::Close()
{
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine out = fade->FadeOut();
        co_await out;
    }
    if (CharacterCreatorInteractiveSystem* host = creatorIsystem.Get())
        host->SwitchToScene();
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine in = fade->FadeIn();
        co_await in;
    }
    // SwitchToScene has already cleared the creator flag, so during the fade in only this claim
    // keeps a tap from opening the creator view again.
    if (CharacterCreatorInteractiveSystem* host = creatorIsystem.Get())
        host->EndViewChange();
}
