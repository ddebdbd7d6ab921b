#pragma once
// Hands the sprite table's calls to the subsystems that ask for sprites
// through their service tables: frame counts and kinds for instances and
// the graphics start's texture step. Called once at start-up, after those
// tables exist.

void Sprite_InstallServices();
