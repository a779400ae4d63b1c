#pragma once

namespace engine {

class World;

// Hooks the platform services that must run once a frame (web transfers, actions handed over from
// native threads, the ads service) into the start of the world's frame. Front-ends call it once.
void InstallFrameServices(World& world);

} // namespace engine
