#pragma once
// The physics group of the built-in table, registered in its fixed order.

void InitPhysicsFunctions();

// The parts of the group, in order: world, fixture definitions and body
// built-ins; joints; particles.
void PhysicsBuiltins_RegisterWorldAndBodies();
void PhysicsBuiltins_RegisterJoints();
void PhysicsBuiltins_RegisterParticles();
