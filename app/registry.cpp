// The one registration list of every component type; filled in as the areas land.
