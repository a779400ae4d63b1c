#include "core/scene/io_scrolling_object.h"

#include "core/scene/interactive_system.h"

using namespace engine;

void IOScrollingObject::Describe(Fields<IOScrollingObject>& f)
{
    IObject::Describe(f);
    f.Field("lockX", &IOScrollingObject::lockX);
    f.Field("lockY", &IOScrollingObject::lockY);
}

void IOScrollingObject::Init()
{
    isStatic = true;
    if (iSystem)
        camPosition = iSystem->cameraPosition;
}

IObject* IOScrollingObject::OnPointerDown(Vector2, int) { return this; }
IObject* IOScrollingObject::OnPointerDrag(Vector2, int) { return this; }
IObject* IOScrollingObject::OnPointerUp(Vector2, int) { return this; }
bool IOScrollingObject::OnTap(Vector2, int) { return true; }
bool IOScrollingObject::OnObstructInteractee(IObject*) { return false; }
bool IOScrollingObject::AutoScroll(Vector2, int) { return false; }
void IOScrollingObject::InitializeCameraPosition(JsonNode) {}
void IOScrollingObject::SaveCameraPosition(JsonNode) {}
