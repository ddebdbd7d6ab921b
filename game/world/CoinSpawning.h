#pragma once
// Whether a new platform carries a coin: a draw against the spawner's coin
// chance, which falls after every coin and rises after every miss.

class CInstance;
struct RValue;

// Platform argument 0, spawner argument 1 (o_PlatformSpawner when left
// out). Places an o_Coin over the platform's middle on the spawn row and
// answers 1, or answers 0. A platform that no longer exists gets nothing:
// no draw, the chance unchanged.
RValue& kwl_Script_do_coin_spawning(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
