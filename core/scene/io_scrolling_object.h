#pragma once

#include "core/scene/iobject.h"

// The camera scroller: takes every touch no scene object claims, and proposes the camera position.
//
// TODO(camera scroller): background drags with fling, camera tracks, edge scrolling, parallax and
// the remembered camera x are the next issue's. This stand-in claims every pointer and tap that
// reaches it (as the scroller does) and keeps the camera where the host put it.
class IOScrollingObject : public IObject {
public:
    static void Describe(engine::Fields<IOScrollingObject>& f);

    void Init() override;
    // Never in the host's object or touch registries: the dispatcher adds it to every touch itself.
    void OnRegistered() override {}
    void OnUnRegistered() override {}
    void IUpdate() override {}
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    bool OnObstructInteractee(IObject* interactee) override;

    // Viewport offset from the screen centre of a held object's finger; true while it scrolls.
    virtual bool AutoScroll(engine::Vector2 viewportOffset, int pointerId);

    void InitializeCameraPosition(engine::JsonNode config);
    void SaveCameraPosition(engine::JsonNode config);

    bool lockX = false;
    bool lockY = true;
    // The camera position the scroller proposes; the host reads x and y.
    engine::Vector3 camPosition;
};
