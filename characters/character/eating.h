#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"

class IEntity;
class IObject;

namespace engine {
class SceneObject;
}

// What every mouth (a character's, an animal's) does around a bite; when it bites is its own.

// The Init of a mouth: the host's clip `defaultSound` when `clip` is none, the eating object hidden.
void PrepareMouth(const IEntity& mouth, std::shared_ptr<engine::AudioClip>& clip, engine::SceneObject* eatingAnimation,
                  const std::string& defaultSound);
// The bite itself: `clip` played and `eatable` handed to the host's trash (nothing of either
// without a host).
void Swallow(const IEntity& mouth, const std::shared_ptr<engine::AudioClip>& clip, IObject* eatable);
