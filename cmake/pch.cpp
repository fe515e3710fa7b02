// Holds the precompiled header of the Qt targets.
