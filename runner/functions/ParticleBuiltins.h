#pragma once
// The particle and effect built-ins: 64 names (54 functions and their
// colour/color and alpha aliases) over the particle types, systems,
// emitters and effects. Each reads its arguments from the last to the
// first and calls the operation of the same meaning; only those with an
// answer set a result. The three layer built-ins exist only in games with
// room layers.

// Registers the group (the particle group of the built-in registration).
void InitParticleFunctions();
