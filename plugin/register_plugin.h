#pragma once

// Registers every component class of the plug-in layer with the component registry, by class name,
// and the resource loader of the localisation table's fonts.
void RegisterPluginComponents();
