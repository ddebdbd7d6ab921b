#pragma once
// The motion-planning built-ins of the game group: the linear and potential
// planners stepping the calling instance or building a path for it, the
// potential settings, and the mp_grid family over the grid table. Main
// thread only.

// Appends the rows in registration order.
void MotionPlanningBuiltins_Register();
