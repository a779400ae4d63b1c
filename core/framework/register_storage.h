#pragma once

// Registers the component types of file storage and asset resolution. Called from the one
// registration list of the application (and by tests).
void RegisterStorageComponents();
