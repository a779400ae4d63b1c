#pragma once

#include <functional>
#include <string_view>

#include "engine/core/json.h"

class IEntity;
class IObject;

// What a receiver that holds one object (a hand, a saddle) writes of it and makes of it again:
// {"child": the held object's template guid}. Only the guid: the object comes back as its template
// made it, not as it was left.

// `node` with "child" set to the guid of `held`; `node` as given when nothing is held.
engine::JsonNode WriteSavedChild(engine::JsonNode node, const IObject* held);

// Makes the object saved in `node` anew under `parent`: a customised guid's live instance is taken
// as it is, any other guid's template copied; the copy keeps the template's name. Bound to the
// parent's host, it is offered to `take` with `loading` true (so the receiver puts it in place at
// once instead of moving it there). What `take` refuses falls into the scene: it is the player's
// all the same. A guid that names nothing is logged; a copy with no draggable object is logged
// ("<guid>: ...; <notTaken>") and destroyed.
//
// NOTE: the object's Init may destroy or deactivate it; such an object is not offered.
void RestoreSavedChild(IEntity& parent, engine::JsonNode node, bool& loading, std::string_view notTaken,
                       const std::function<bool(IObject&)>& take);
