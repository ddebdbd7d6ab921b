#pragma once
// The drawing actions, meant for draw events: sprites, backgrounds, texts
// and values, rectangles, gradients, ellipses, lines and arrows drawn at
// once with the current drawing state, positions offset by the caller's
// when relative; and the draw colour, font, full-screen mode, window
// snapshot and ready-made particle effects. Main thread only.

// Appends the rows in registration order.
void ActionDrawBuiltins_Register();
