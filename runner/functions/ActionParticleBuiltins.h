#pragma once
// The particle actions over one particle system of their own, made on first
// use, with 16 particle-type slots and 16 emitter slots that the actions
// name by slot number (0 to 15); a slot gets its type or emitter on first
// use. A slot number outside 0 to 15 is reported (non-fatal) and the action
// does nothing. Main thread only.

// Appends the rows in registration order.
void ActionParticleBuiltins_Register();
