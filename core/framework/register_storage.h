#pragma once

// Registers the component types of file storage and asset resolution. Part of the core's list
// (RegisterCoreComponents); tests of storage alone call it by itself.
void RegisterStorageComponents();
