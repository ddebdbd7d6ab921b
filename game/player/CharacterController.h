#pragma once
// The state machine at the heart of a character's end step, shared by the
// player and the intro's copy of it: standing, running, in the air, dying
// and frozen, each state's entry, per-step work and exit in one pass, with
// the movement, the hazard test and the landings.

#include "game/GameApi.h"
#include "game/player/PlayerStates.h"

class CharacterController {
public:
    CharacterController(CInstance* self, CInstance* other, player_state::Character who)
        : self_(self), other_(other), who_(who)
    {
    }

    double Num(const CodeVariableRef& variable) const { return game::Get(self_, variable).Real(); }
    void Put(const CodeVariableRef& variable, const game::Value& value) const { game::Set(self_, variable, value); }
    bool Flag(const CodeVariableRef& variable) const { return game::Get(self_, variable).Bool(); }

    // This step's direction from the input flags: `moveRight` 1 or 0,
    // `moveLeft` -1 or 0.
    void TakeDirection() const;
    // The block of the current state; a request made in it completes here,
    // and the new state's entry runs at the next end step.
    void RunState() const;

private:
    double Direction() const;
    bool Phase(int phase) const;
    void ChangeState(int state) const;
    void ChangeSprite(const char* key) const;
    bool Hit() const;
    void DecayBonus() const;
    bool FloorStep(double direction) const;
    void KickDust() const;
    void Idle() const;
    void Run() const;
    void Air() const;
    void Land() const;
    void Die() const;
    void Frozen() const;
    void Leave() const;

    CInstance* self_;
    CInstance* other_;
    player_state::Character who_;
};
