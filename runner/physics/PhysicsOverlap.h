#pragma once
// Whether the first instance's body, placed at (x, y) metres and `angle`
// radians, overlaps the second instance's body where it is: every fixture
// of the first against every fixture of the second, every child of chain
// shapes included. False unless both have bodies.

class CInstance;

bool PhysicsWorld_TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);
