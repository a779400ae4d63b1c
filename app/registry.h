#pragma once

// The one registration list of every component type, by area. Call once at start-up (tests too).
void RegisterEngineComponents();
