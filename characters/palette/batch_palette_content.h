#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/character/palette_object.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

namespace engine {
class ParticleSystem;
class Transform;
} // namespace engine
class Batch;
class CharacterDatabase;
class CharacterPalette;
class PaletteTab;

// The palette's strip: its tab cut into pages of `BatchSize`, one page loaded at a time, turned by a
// swipe. A press on a character that moves up pulls it out into the scene; any other move scrolls.
// A character dropped on the open strip joins the loaded page where it was released.
//
// NOTE: the page routine is the only thing that loads a page. Every new tab and every swipe stops the
// running one first: a stale routine would index the new page list, and two pages would load.
class BatchPaletteContent : public engine::Component {
public:
    static constexpr float DRAG_THRESHOLD = 0.5f;
    static constexpr int EMPTY = -999;
    // A release farther than this from the press, in world x, turns the page.
    static constexpr float SWIPE_DISTANCE = 5;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("BatchSize", &BatchPaletteContent::BatchSize);
        f.Field("scaleFactor", &BatchPaletteContent::scaleFactor);
        f.Field("gap", &BatchPaletteContent::gap);
        f.Field("restLine", &BatchPaletteContent::restLine);
        f.Field("zOrder", &BatchPaletteContent::zOrder);
        f.Field("leftScroll", &BatchPaletteContent::leftScroll);
        f.Field("rightScroll", &BatchPaletteContent::rightScroll);
    }

    void Init(CharacterPalette* owner);
    void SetObjects(std::shared_ptr<PaletteTab> tab);
    void UpdatePositions(bool eased);
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId);
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId);
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId);
    PaletteObject* OnTap(engine::Vector2 worldPoint, int pointerId);
    bool OnCharacterDropped(PaletteObject* paletteObject);
    void RemoveObjectFromPalette(PaletteObject* paletteObject);
    PaletteObject* GetDragCharacter(engine::Vector2 worldPoint);

    // The loaded page; none while no page is loaded.
    Batch* LoadedBatch() const;
    const std::vector<engine::Ref<Batch>>& Batches() const { return batches; }
    int BatchIndex() const { return batchIndex; }
    int NextBatchIndex() const { return nextBatchIndex; }
    float TargetPosition() const { return targetPosition; }
    float LeftLimit() const { return leftLimit; }
    float RightLimit() const { return rightLimit; }

    int BatchSize = 5;
    float scaleFactor = 0.7f;
    float gap = 2;
    float restLine = 0;
    float zOrder = 0;
    float targetPosition = 0;
    CharacterPalette* palette = nullptr;
    std::shared_ptr<PaletteTab> currentTab;
    engine::Ref<PaletteObject> dragObject;
    engine::Vector2 dragStart;
    float width = 0;
    float leftLimit = 0;
    float rightLimit = 0;
    float leftLimitSoft = 0;
    float rightLimitSoft = 0;
    float lastTouchX = 0;
    float currentTouchX = 0;
    std::vector<engine::Ref<Batch>> batches;
    int batchIndex = -1;
    int nextBatchIndex = -1;
    engine::Ref<engine::SceneObject> leftScroll;
    engine::Ref<engine::SceneObject> rightScroll;
    int dragPointerId = EMPTY;
    float offset = 0;

private:
    engine::Routine BatchSizeRoutine();
    engine::Routine PageRoutine(int index);
    // Stops the running page routine and starts one for the page; nothing for an index out of range.
    void StartPageRoutine(int index);
    float CameraWidth() const;
    // The point's x in the palette's local space.
    float PaletteLocalX(engine::Vector2 worldPoint) const;
    void ShowArrows();

    engine::RoutineHandle pageRoutine;
    // Which palette object the batch-size routine belongs to: it runs once per run.
    bool batchSizeStarted = false;
};

// One page of the strip: placeholders until it is loaded, then the live characters, left to right.
class Batch : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("scaleFactor", &Batch::scaleFactor);
        f.Field("gap", &Batch::gap);
        f.Field("restLine", &Batch::restLine);
        f.Field("zOrder", &Batch::zOrder);
    }

    void Init(const std::vector<std::string>& guids, CharacterPalette* owner, BatchPaletteContent* strip);
    // Swaps the placeholders for their characters, one a frame.
    engine::Routine Load(CharacterDatabase* store);
    void Unload(bool dispose);
    bool AddObjectInBatch(PaletteObject* paletteObject);
    void UpdatePositions(bool eased);
    PaletteObject* GetDragCharacter(engine::Vector2 worldPoint);
    void RemoveObjectFromBatch(PaletteObject* paletteObject);
    void OnCharacterDropped(PaletteObject* paletteObject);
    float Width() const { return gap * (static_cast<float>(paletteObjects.size()) + 1); }

    CharacterPalette* palette = nullptr;
    BatchPaletteContent* content = nullptr;
    std::vector<engine::Ref<PaletteObject>> paletteObjects;
    float scaleFactor = 0.5f;
    float gap = 4;
    float restLine = -2.14f;
    float zOrder = 0;
    bool IsLoaded = false;

private:
    PaletteObject* MakePlaceHolder(const std::string& guid);
    // Where each entry goes, worked out again only when the list changes: finding the height at
    // which an entry's bottom rests reads its collider's world bounds, the frame's main cost.
    void Relayout();

    std::vector<engine::Vector3> targets;
    bool layoutDirty = true;
};

// Stands for one character of a page that is not loaded: only the guid, and the puff that plays
// where it gives way to the character.
class PalettePlaceHolder : public PaletteObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Assets/Common/Other/CharacterPalette/PalettePlaceHolder.prefab";
    static constexpr float DESTROY_SECONDS = 3;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        PaletteObject::Describe(f);
        f.Field("guid", &PalettePlaceHolder::guid);
        f.Field("poof", &PalettePlaceHolder::poof);
    }

    // The store's character for the guid; a creator slot never saved gets an empty custom character.
    template <class T = PaletteObject>
    T* LoadOriginalObject(CharacterDatabase* store)
    {
        return dynamic_cast<T*>(LoadOriginal(store));
    }
    PaletteObject* LoadOriginal(CharacterDatabase* store);

    std::string PreferredGuid() const override { return guid; }
    void Init() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    // The puff, its own sprite off, gone 3 s later; no state is stored.
    void UnloadObject() override;

    std::string guid;
    engine::Ref<PaletteObject> originalObject;
    engine::Ref<engine::SceneObject> poof;
};
