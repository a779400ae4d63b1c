#pragma once

// Registers every component type that scene files, Instantiate and dumps can meet: the one list,
// area by area. Safe to call more than once.
void RegisterEngineComponents();
