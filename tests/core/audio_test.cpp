/*
 * Exercises sound through a stepped test world: the host's one-shot player, the scene audio with
 * its clip library, volume fades, the music player that outlives scenes, and a music toy that is
 * tapped. Most checks read the source's state or the events that audio sources record. That event
 * record is static and draining empties it, so a test drains first and then acts, to see just its
 * own events. Timing is counted in frames of 0.05 s, so a wait of 0.5 s is over after 11 steps.
 * Components that need their fields at creation are built on a detached tree and attached once
 * filled.
 */
#include "core/framework/audio_system.h"
#include "core/framework/background_sound.h"
#include "core/scene/music_system.h"
#include "core/framework/scene_builder.h"
#include "engine/animation/animator.h"
#include "engine/content/resources.h"
#include "engine/render/sprite_renderer.h"
#include "engine/content/standard_loaders.h"
#include "engine/support/temp_content.h"
#include "scene_support.h"

using namespace engine;
using namespace coretest;
using Core::Systems::IAudioSystem;
using Core::Systems::SoundManager;

namespace {

// A content folder of its own with a few sounds; the content root goes back afterwards.
class AudioTest : public SceneTest {
protected:
    // The root is read in the initialiser list, before the body switches it, so the destructor has
    // the earlier value to put back.
    AudioTest() : previousRoot(Resources::ContentRoot())
    {
        content.Write("Resources/release.clip", R"({"length": 0.5})");
        content.Write("Resources/trash.clip", R"({"length": 0.5})");
        // Music clips last 30 s, longer than the stretch of frames a test steps, so music that has
        // stopped was stopped by code and did not run out.
        content.Write("Resources/Music/Day.clip", R"({"length": 30})");
        content.Write("Resources/Music/Night.clip", R"({"length": 30})");
        UseContent(content.path());
        // The record of events is static and outlives a test, so what an earlier test left is
        // thrown away here.
        AudioSource::DrainEvents();
    }
    // The body runs before the members are destroyed, so the root has already left the temporary
    // folder when `content` goes.
    ~AudioTest() override { UseContent(previousRoot); }

    // The cache is cleared after the root changes, so that a clip loaded under the old root is not
    // handed out for the same path under the new one.
    static void UseContent(const std::filesystem::path& root)
    {
        Resources::SetContentRoot(root);
        Resources::ClearCache();
        RegisterStandardLoaders();
    }

    // Draining empties the record, so a second call returns only what happened since the first.
    // Calling it and dropping the result is how a test clears the record.
    std::vector<AudioEvent::Kind> EventKinds()
    {
        std::vector<AudioEvent::Kind> out;
        for (auto& e : AudioSource::DrainEvents())
            out.push_back(e.kind);
        return out;
    }

    TempContent content;
    std::filesystem::path previousRoot;
};

TEST_F(AudioTest, AOneShotIsSilentUntilItsIdIsResolvedThroughTheHostsOwnSource)
{
    BuildHost();
    Attach();
    // The host made the sound player under the camera, with a source to play through.
    SoundManager* sound = host->Audio();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->object()->name(), "AudioSystem");
    EXPECT_EQ(sound->transform().parent(), &host->Camera()->transform());
    ASSERT_TRUE(sound->player);
    EXPECT_EQ(sound->player->object(), sound->object());

    // PlayOneShot looks only among ids already resolved. It does not load the clip itself,
    // although release.clip is in the content folder.
    sound->PlayOneShot("release", 1);
    EXPECT_TRUE(OneShots().empty()) << "nothing in this scene resolved \"release\"";
    // Resolving the id is what fills the player's cache, so the same call that was silent above is
    // heard below.
    EXPECT_EQ(sound->GetAudioKey("release"), "release");
    sound->PlayOneShot("release", 1);
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"release"}));
    EXPECT_TRUE(sound->IsPlaying());

    // A new scene's player starts with an empty cache.
    sound->Init();
    sound->PlayOneShot("release", 1);
    EXPECT_TRUE(OneShots().empty());
}

TEST_F(AudioTest, EachOneShotStopsTheOneBeforeAndADisabledPlayerIsSilent)
{
    BuildHost();
    Attach();
    SoundManager* sound = host->Audio();
    // Both ids are resolved up front, so any silence later in the test comes from the player being
    // disabled and not from an unknown id.
    sound->GetAudioKey("release");
    sound->GetAudioKey("trash");
    EventKinds();
    sound->PlayOneShot("release", 1);
    sound->PlayOneShot("trash", 0.5f);
    using K = AudioEvent::Kind;
    // The first call has nothing to stop and records only OneShot. The second records Stop and
    // then OneShot, which gives three events for two calls.
    EXPECT_EQ(EventKinds(), (std::vector<K>{K::OneShot, K::Stop, K::OneShot}));
    EXPECT_EQ(sound->player->oneShotCount(), 1) << "only the second is heard";
    // The volume passed to PlayOneShot ends up as the volume of the source itself, so it stays
    // there after the call.
    EXPECT_FLOAT_EQ(sound->player->volume(), 0.5f);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());

    // The coroutine runs up to its first wait inside StartCoroutine, so the player is already
    // disabled on the next line, with no frame stepped.
    sound->StartCoroutine(sound->DisableSoundFor(0.5f));
    sound->PlayOneShot("release", 1);
    // The overload that takes a clip skips the id lookup, so it is checked separately for
    // respecting the disabled state.
    sound->PlayOneShot(sound->GetAudioClip("trash"), 1);
    EXPECT_TRUE(OneShots().empty());
    EXPECT_FLOAT_EQ(sound->player->volume(), 0);
    // 11 frames of 0.05 s are 0.55 s, just past the 0.5 s asked for.
    for (int i = 0; i < 11; ++i)
        world.Step();
    EXPECT_FALSE(sound->audioDisabled);
    // The volume comes back as 1, not as the 0.5 that the last audible one-shot had set.
    EXPECT_FLOAT_EQ(sound->player->volume(), 1);
    sound->PlayOneShot("release", 1);
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"release"}));
    sound->SFXSounds(false);
    EXPECT_FLOAT_EQ(sound->player->volume(), 0);
}

TEST_F(AudioTest, GetAudioKeyFallsBackToTheDefaultAndAnswersNoneWhenBothAreMissing)
{
    struct Case {
        const char* id;
        const char* fallback;
        const char* key;
    };
    BuildHost();
    Attach();
    SoundManager* sound = host->Audio();
    // An id that exists wins over its fallback, and an empty id counts as missing. For "missing"
    // with "gone" neither file exists, so the key is empty.
    for (auto c : {Case{"release", "trash", "release"}, Case{"missing", "trash", "trash"}, Case{"missing", "gone", ""},
                   Case{"", "trash", "trash"}, Case{"missing", "", ""}}) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.fallback);
        // Init empties the cache, so a clip found in an earlier case cannot answer for this one.
        sound->Init();
        std::string key = sound->GetAudioKey(c.id, c.fallback);
        EXPECT_EQ(key, c.key);
        // Clears the record, so that the count below covers this one call.
        OneShots();
        sound->PlayOneShot(key, 1);
        // The key that comes back can be played at once, even when it is the fallback's. An empty
        // key plays nothing.
        EXPECT_EQ(OneShots().size(), key.empty() ? 0u : 1u);
    }
    auto clip = sound->GetAudioClip("missing", "trash");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "trash");
    EXPECT_FALSE(sound->GetAudioClip(""));
    // The fallback's clip is not stored under the id that failed, so a later lookup of "missing"
    // does not find "trash" by accident.
    EXPECT_FALSE(sound->Sounds.contains("missing"));
}

TEST_F(AudioTest, TheSceneAudioFadesInMutesAndLayersItsLibraryClips)
{
    auto* o = world.CreateObject("Scene audio");
    auto* source = o->AddComponent<AudioSource>();
    source->SetVolume(0.9f);
    auto day = AudioClip::WithLength("day", 1);
    // Components read from the scene have their fields before creation; this one is made by hand.
    auto detached = std::make_unique<SceneObject>("Library audio");
    // The source goes on before the audio component, which plays through the AudioSource of its
    // own object.
    detached->AddComponent<AudioSource>();
    auto* audio = detached->AddComponent<IAudioSystem>();
    // Two entries share the key "day" and differ in clip, so the lookup below shows which of them
    // wins.
    audio->library = {{"day", day, 0.7f}, {"day", AudioClip::WithLength("other", 1), 1}};
    std::vector<std::unique_ptr<SceneObject>> trees;
    trees.push_back(std::move(detached));
    // Attaching brings the components to life, by which time the library is filled. An entry added
    // later would miss the silencing done at that point.
    world.AttachRoots(*scene, std::move(trees));
    // Made directly on a live object, this one starts with an empty library. It serves for the
    // fade and mute checks on `source`.
    auto* plain = o->AddComponent<IAudioSystem>();
    ASSERT_EQ(plain->audioSource, source);

    world.Step();
    // The fade takes 1 s, so one frame covers 0.05 of the way from 0.2 to 1, giving 0.24.
    // Continuing from the 0.9 set above would give a higher value.
    EXPECT_NEAR(source->volume(), 0.2f + 0.8f * 0.05f, 1e-4f) << "from 0.2 whatever it had";
    for (int i = 0; i < 10; ++i)
        world.Step();
    // Eleven frames are 0.55 of the fade, so 0.2 + 0.8 * 0.55 = 0.64.
    EXPECT_NEAR(source->volume(), 0.2f + 0.8f * 0.55f, 1e-4f);
    // These bring the total to 26 frames, or 1.3 s, well past the end of the fade, so the volume
    // has settled before muting is tested.
    for (int i = 0; i < 15; ++i)
        world.Step();
    EXPECT_FLOAT_EQ(source->volume(), 1);
    plain->MuteSound();
    EXPECT_FLOAT_EQ(source->volume(), 0);
    plain->PlaySound();
    EXPECT_FLOAT_EQ(source->volume(), 1);

    // The library's first 2 s are silent, then every entry plays at 1.
    EXPECT_EQ(audio->GetIAudioClip("day")->clip, day) << "the first entry with the key";
    EXPECT_EQ(audio->GetIAudioClip("night"), nullptr);
    // The source gets music of its own, so a one-shot that stopped it would show up both as an
    // extra event and in isPlaying.
    audio->audioSource->SetClip(AudioClip::WithLength("music", 10));
    audio->audioSource->Play();
    AudioSource::DrainEvents();
    audio->PlayOneShot("day");
    audio->PlayOneShot("night");
    // An unknown key and a null clip are both ignored: neither adds an event to the single one
    // expected below.
    audio->PlayOneShot(nullptr, 1);
    auto events = AudioSource::DrainEvents();
    ASSERT_EQ(events.size(), 1u) << "layered: nothing is stopped";
    // Only the kind and clip are compared. After 1.3 s the library is still in its silent 2 s, so
    // the event's volume scale would not be the final one.
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_EQ(events[0].clip, day);
    EXPECT_TRUE(audio->audioSource->isPlaying());

    audio->OnSceneLoaded(host, JsonNode::Object());
    EXPECT_EQ(audio->interactiveSystem.Get(), host);

    // The scene loader keeps the scene audio it finds when it is made.
    LogCapture quiet;
    auto* loader = world.CreateObject("Loader")->AddComponent<Core::Systems::SceneBuilder>();
    EXPECT_NE(dynamic_cast<IAudioSystem*>(loader->SoundSystem()), nullptr);
}

TEST_F(AudioTest, TheLibraryIsQuietForItsFirstTwoSeconds)
{
    auto detached = std::make_unique<SceneObject>("Library audio");
    detached->AddComponent<AudioSource>();
    auto* audio = detached->AddComponent<IAudioSystem>();
    audio->library = {{"day", AudioClip::WithLength("day", 1), 0.7f}};
    std::vector<std::unique_ptr<SceneObject>> trees;
    trees.push_back(std::move(detached));
    world.AttachRoots(*scene, std::move(trees));
    // The 0.7 given above is already overwritten by 0 when the tree is attached, before any frame
    // has run.
    EXPECT_FLOAT_EQ(audio->library[0].volume, 0);
    AudioSource::DrainEvents();
    audio->PlayOneShot("day");
    auto events = AudioSource::DrainEvents();
    ASSERT_EQ(events.size(), 1u);
    // A quiet library still plays its clip, at scale 0. The event exists, so counting events does
    // not tell whether anything was heard.
    EXPECT_FLOAT_EQ(events[0].volumeScale, 0);
    // 39 frames are 1.95 s, just short of the 2 s. The two steps after the check reach 2.05 s,
    // which leaves a frame for rounding.
    for (int i = 0; i < 39; ++i)
        world.Step();
    EXPECT_FLOAT_EQ(audio->library[0].volume, 0);
    world.Step();
    world.Step();
    // The entry ends at 1, not at the 0.7 it was given.
    EXPECT_FLOAT_EQ(audio->library[0].volume, 1);
}

TEST_F(AudioTest, AFadeStartsAtOneFifthAndEndsExactlyOnItsTarget)
{
    auto* o = world.CreateObject("Radio");
    auto* source = o->AddComponent<AudioSource>();
    source->SetVolume(0.9f);
    // The component starts its own fade to 1 over 1 s, so the first frame gives 0.2 + 0.8 * 0.05 =
    // 0.24, whatever volume was set before.
    o->AddComponent<FadeOutSound>();
    world.Step();
    EXPECT_NEAR(source->volume(), 0.24f, 1e-4f);
    auto* other = world.CreateObject("Other")->AddComponent<AudioSource>();
    // The component here only carries the coroutine, and the fade acts on the source passed in,
    // which sits on another object.
    o->AddComponent<FadeOutSound>()->StartCoroutine(FadeAudioSource::StartFade(other, 0.5f, 0.5f));
    // No frame has been stepped: StartCoroutine already does the first part of the fade. One frame
    // is 0.05 / 0.5 = 0.1 of the way from 0.2 to 0.5, giving 0.23.
    EXPECT_NEAR(other->volume(), 0.2f + 0.3f * 0.1f, 1e-4f);
    // 12 frames are 0.6 s, past the 0.5 s fade. The last write must be the target itself and not a
    // value close to it.
    for (int i = 0; i < 12; ++i)
        world.Step();
    EXPECT_FLOAT_EQ(other->volume(), 0.5f);
    // A source that goes mid-fade ends the fade quietly.
    auto* gone = world.CreateObject("Gone")->AddComponent<AudioSource>();
    o->GetComponent<FadeOutSound>()->StartCoroutine(FadeAudioSource::StartFade(gone, 1, 1));
    // The coroutine's owner lives on while its target goes, so the fade itself has to notice.
    // There is nothing to compare afterwards: the test passes if the frames run through.
    world.Destroy(gone->object());
    for (int i = 0; i < 3; ++i)
        world.Step();
}

TEST_F(AudioTest, TheMusicPlayerComesFromItsTemplateAndSurvivesSceneChanges)
{
    // The temporary folder has no player template, so this test reads the project's own content
    // folder. The fixture's destructor puts the root back.
    UseContent(std::filesystem::path(PLIMBO_SOURCE_DIR) / "content");
    BackGroundSoundPlayer* player = BackGroundSoundPlayer::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(BackGroundSoundPlayer::Instance(), player);
    // Living in the persistent scene is what lets the player outlast the unloading further down.
    EXPECT_TRUE(player->object()->scene()->isPersistent());
    EXPECT_EQ(Time::targetFrameRate(), 60);
    AudioSource* music = BackGroundSoundPlayer::audioSource.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->object(), player->object());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop());

    // A scene's music replaces the template's and starts; the same clip again only sets the volume.
    auto day = AudioClip::WithLength("day", 30);
    player->setClip(day, 0.8f);
    EXPECT_EQ(music->clip(), day);
    EXPECT_TRUE(music->isPlaying());
    // Ten frames move the play position off 0. Without them a restart of the clip could not be
    // told from playing on.
    for (int i = 0; i < 10; ++i)
        world.Step();
    float at = music->time();
    EXPECT_GT(at, 0);
    player->setClip(day, 0.3f);
    // No frame runs between the two readings, so the time must be equal. A restart would have put
    // it back to 0.
    EXPECT_FLOAT_EQ(music->time(), at) << "the same music keeps playing";
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);

    // Another scene opens in place of this one: the player goes on.
    world.SetActiveScene(&world.CreateScene("Next"));
    // Unloading is spread over frames, so it is stepped twice before the result is looked at.
    world.UnloadSceneAsync(scene);
    world.Step();
    world.Step();
    // Makes sure the old scene has really gone. If it were still loaded, the checks below would
    // prove nothing.
    ASSERT_EQ(world.GetSceneByName("Playroom"), nullptr);
    EXPECT_EQ(BackGroundSoundPlayer::Instance(), player);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, APlayerPlacedInASceneHasASourceAndASecondOneRemovesItself)
{
    auto night = Resources::Load<AudioClip>("Music/Night");
    auto day = Resources::Load<AudioClip>("Music/Day");
    ASSERT_TRUE(night && day);
    auto* placed = world.CreateObject("Placed player")->AddComponent<BackGroundSoundPlayer>();
    // The placed player becomes the instance itself, so Instance does not go looking for the
    // template, which this content folder lacks.
    ASSERT_EQ(BackGroundSoundPlayer::Instance(), placed);
    ASSERT_TRUE(BackGroundSoundPlayer::audioSource);
    // Nobody added an AudioSource to the object: the player supplies its own.
    EXPECT_EQ(BackGroundSoundPlayer::audioSource->object(), placed->object());

    // A scene's marker, made after the player, hands its clip over.
    auto marked = std::make_unique<SceneObject>("Scene music");
    auto* marker = marked->AddComponent<BackgroundSound_>();
    // The clip and volume are set while the object is detached, because the marker hands them over
    // as soon as it is attached.
    marker->backgroundSoundClip = night;
    marker->volume = 0.6f;
    std::vector<std::unique_ptr<SceneObject>> trees;
    trees.push_back(std::move(marked));
    world.AttachRoots(*scene, std::move(trees));
    AudioSource* music = BackGroundSoundPlayer::audioSource.Get();
    EXPECT_EQ(music->clip(), night);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 0.6f);
    placed->setClip(day, 1);
    EXPECT_EQ(music->clip(), day);
    EXPECT_TRUE(music->isPlaying()) << "a new clip plays at once";

    auto* second = world.CreateObject("Second player")->AddComponent<BackGroundSoundPlayer>();
    (void)second;
    // The second player is removed by the end of a frame, so one step is needed before looking.
    world.Step();
    // Only the component goes and its object stays. It is looked up by name because `second` may
    // no longer be used after the removal.
    EXPECT_EQ(world.Find("Second player")->GetComponent<BackGroundSoundPlayer>(), nullptr);
    EXPECT_EQ(BackGroundSoundPlayer::Instance(), placed);
}

TEST_F(AudioTest, WithoutItsTemplateTheMusicPlayerIsLoggedAndStillWorks)
{
    // The capture has to exist before the first call to Instance, which is the one that logs the
    // missing template.
    LogCapture log;
    BackGroundSoundPlayer* player = BackGroundSoundPlayer::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(log.Contains("Prefabs/BackgroundSoundPlayer not found"));
    auto day = Resources::Load<AudioClip>("Music/Day");
    player->setClip(day, 1);
    EXPECT_TRUE(BackGroundSoundPlayer::audioSource->isPlaying());
}

// A music toy on a static tap object: a body that shows the track, a music child, sparkles and an
// animator with the two states the toy plays.
class MusicTest : public AudioTest {
protected:
    // Builds the toy with the given number of sprites and clips, which may differ to leave gaps.
    // The lists are filled before Attach and Load, so the toy comes up showing track 0.
    MusicSystem* BuildRadio(int sprites, int clips)
    {
        BuildHost();
        radio = Add<MusicSystem>("Radio", {0, 3, 0}, {2, 2});
        radio->isStatic = true;
        body = Child(radio->object(), "Body", {0, 0, 0})->AddComponent<SpriteRenderer>();
        auto* musicObject = Child(radio->object(), "Music", {0, 0, 0});
        music = musicObject->AddComponent<AudioSource>();
        // With play on awake off, music that plays was started by the toy and not by the source.
        music->SetPlayOnAwake(false);
        sparkles = Child(radio->object(), "Sparkles", {0, 0, 0});
        animator = radio->object()->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(R"({"layers": [{"name": "Base", "defaultState": "anim0",
            "states": [{"name": "anim0", "length": 1}, {"name": "idle", "length": 1}]}]})", "radio"));
        radio->body = body->object();
        radio->music = musicObject;
        radio->particals = sparkles;
        for (int i = 0; i < sprites; ++i)
            radio->sp.push_back(Sprite::CreateRectangle({1, 1}, Color::White()));
        // Each clip lasts 20 s, so it cannot run out during the 2.05 s between taps.
        for (int i = 0; i < clips; ++i)
            radio->audios.push_back(AudioClip::WithLength("track " + std::to_string(i), 20));
        Attach();
        Load();
        return radio;
    }
    // A tap on the toy through the dispatcher, then the busy wait and a frame more.
    void TapAndWait()
    {
        Down(0, {0, 3});
        Up(0, {0, 3});
        for (int i = 0; i < 41; ++i)
            world.Step();
    }

    // A member, so it records from before BuildRadio and catches what is logged while the toy
    // loads.
    LogCapture log;
    // These point into the world's objects and own nothing. A second BuildRadio overwrites them,
    // so pointers kept from before are stale.
    MusicSystem* radio = nullptr;
    SpriteRenderer* body = nullptr;
    AudioSource* music = nullptr;
    SceneObject* sparkles = nullptr;
    Animator* animator = nullptr;
};

TEST_F(MusicTest, FourTracksCycleWithTheFourthSilentAndTapsAreIgnoredWhileBusy)
{
    BuildRadio(4, 4);
    EXPECT_EQ(body->sprite, radio->sp[0]);
    EXPECT_EQ(music->clip(), radio->audios[0]);
    EXPECT_TRUE(music->isPlaying());
    struct Step {
        int track;
        bool silent;
    };
    // Starting from track 0, each tap moves one on, and after track 3 the index wraps to 0.
    for (auto expected : {Step{1, false}, Step{2, false}, Step{3, true}, Step{0, false}}) {
        SCOPED_TRACE(expected.track);
        Down(0, {0, 3});
        Up(0, {0, 3});
        EXPECT_FALSE(radio->TouchCollider()->enabled()) << "busy";
        world.Step();
        // If this second tap counted, the index would be one further than expected at the end of
        // the round.
        Down(0, {0, 3});
        Up(0, {0, 3}); // reaches the scroller: the toy's touch collider is off
        // With the frame stepped above this makes 41 frames, or 2.05 s, enough for the busy time
        // to end and the collider to come back.
        for (int i = 0; i < 40; ++i)
            world.Step();
        EXPECT_TRUE(radio->TouchCollider()->enabled());
        EXPECT_EQ(radio->index, expected.track);
        EXPECT_EQ(body->sprite, radio->sp[static_cast<size_t>(expected.track)]);
        EXPECT_EQ(music->clip(), radio->audios[static_cast<size_t>(expected.track)]);
        EXPECT_TRUE(music->isPlaying());
        // The fourth track is muted and not stopped: its clip is set and playing as for the
        // others, while the sparkles and the animation go quiet with it.
        EXPECT_EQ(music->mute(), expected.silent);
        EXPECT_EQ(sparkles->activeSelf(), !expected.silent);
        EXPECT_TRUE(animator->IsInState(expected.silent ? "idle" : "anim0"));
    }
}

TEST_F(MusicTest, ATrackMissingFromOneListIsLoggedAndTheOtherListStillPlays)
{
    BuildRadio(4, 2);
    TapAndWait();
    // Track 1 has both a sprite and a clip. The gap starts with track 2, which has a sprite only.
    EXPECT_EQ(music->clip(), radio->audios[1]);
    TapAndWait();
    EXPECT_EQ(radio->index, 2);
    EXPECT_EQ(body->sprite, radio->sp[2]);
    EXPECT_EQ(music->clip(), radio->audios[1]) << "the clip of the last track that had one";
    EXPECT_TRUE(log.Contains("'Radio' has no clip for track 2"));

    // No sprites at all: every track is track 0, logged, and the clips still play.
    world.Destroy(hostObject);
    // Destroy takes effect in the frame, so the old toy has to be stepped away before another
    // "Radio" is built.
    world.Step();
    BuildRadio(0, 2);
    EXPECT_TRUE(log.Contains("'Radio' has no sprite for track 0"));
    EXPECT_EQ(music->clip(), radio->audios[0]);
    TapAndWait();
    // The sprites set the number of tracks: with none, a tap stays on track 0, although a second
    // clip exists.
    EXPECT_EQ(radio->index, 0);
    EXPECT_TRUE(music->isPlaying());
}

} // namespace
