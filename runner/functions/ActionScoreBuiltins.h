#pragma once
// The score, lives and health actions: setting (adding when relative, with
// the no-more-lives and no-more-health events when the value runs out),
// comparing and drawing them, the high-score table's display and clearing,
// the health bar in the action's colour tables, and the window caption's
// settings. Main thread only.

// Appends the rows in registration order.
void ActionScoreBuiltins_Register();
