#pragma once
// What walking and flying enemies share about being beaten: the coin a
// stomp pays, the dying animation that marks the state, the burst at its
// end, the remains left on destruction and the ceiling spikes. The sprite an
// enemy shows is its state: a dying enemy shows its dying sprite.

#include <cstdint>

class CInstance;

namespace enemy_defeat {

bool ShowsSprite(CInstance* self, int32_t sprite);
bool PlayerExists(CInstance* self, CInstance* other);
// A coin at the player, 8 pixels above its feet.
void PayStompCoin(CInstance* self, CInstance* other);
// The two defeat sounds, then the dying animation from its first frame.
void StartDying(CInstance* self, CInstance* other, int32_t dyingSprite);
// Smoke and destruction once the dying animation has played through.
void BurstWhenDyingEnds(CInstance* self, CInstance* other, int32_t dyingSprite);
// The explosion always, the shell only when the enemy was dying.
void LeaveRemains(CInstance* self, CInstance* other, int32_t dyingSprite, int32_t shell);
// Destroyed with the spike sound (the ceiling, or a platform gone from
// under a walking enemy).
void Crush(CInstance* self, CInstance* other);
// Crushed when touching the ceiling spikes; answers whether it was.
bool CrushAtCeiling(CInstance* self, CInstance* other);

}  // namespace enemy_defeat
