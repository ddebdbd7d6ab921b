/*
 * Sets up and tears down o_Player. Create runs in order: state and movement defaults, a six-slot
 * trail, burn and flash flags, the character name and modifier, sprite and animation speed maps, a
 * shadow, the companions, then the input and shader flags. The character must come before Sprites,
 * because sprite assignment is passed mCharacterName. Destroy frees both ds_maps and destroys the
 * hitbox recorded in mHitbox.
 */
#include "game/player/PlayerObject.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharStats.h"
#include "game/player/CharacterState.h"
#include "game/player/PlayerStates.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(ds_map_create)
GAME_BUILTIN(ds_map_destroy)
GAME_BUILTIN(ds_map_add)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)

namespace {

// Used as the empty marker, for example for no landed platform, no next state or no active sprite
// yet.
constexpr int32_t kNoone = -4;
constexpr double kMaxSpeed = 130;
constexpr double kBonusDecay = 30;
constexpr double kTrailInterval = 0.05;
constexpr int kTrailCount = 6;
constexpr double kShadowAlpha = 0.25;

// Animation speed of each sprite key, in image frames per step.
constexpr struct {
    const char* key;
    double speed;
} kImageSpeeds[] = {{"idle", 0.14}, {"run", 0.35},    {"fall", 0.4}, {"land", 0.3},
                    {"landrun", 0.35}, {"die", 0.1}, {"jump", 0.2}, {"wall_slide", 0.5}};

void SetTrail(CInstance* self)
{
    game::Set(self, gv::mStartTrail, 0);
    game::Set(self, gv::mTrailX, kNoone);
    game::Set(self, gv::mTrailY, kNoone);
    game::Set(self, gv::mTrailElapsed, 0);
    game::Set(self, gv::mTrailInterval, kTrailInterval);
    game::Set(self, gv::mTrailStartIndex, 0);
    // An end index of -1, below the start of 0, leaves the kept range empty until samples are
    // taken.
    game::Set(self, gv::mTrailEndIndex, -1);
    game::Set(self, gv::mTrailMaxCount, kTrailCount);
    for (int i = 0; i < kTrailCount; ++i) {
        game::Set(self, gv::mTrailX, 0, i);
        game::Set(self, gv::mTrailY, 0, i);
    }
}

void SetCharacter(CInstance* self, CInstance* other)
{
    // The first room makes the save data and the character table; a player
    // made without them (a test room) gets no character rather than a
    // fatal error.
    const bool saved = game::Call(bi::instance_exists, self, other, {obj::o_SaveData}).Bool();
    game::Set(self, gv::mCharacterName, saved ? game::GetOf(obj::o_SaveData, gv::charName) : game::Value(""));
    game::Set(self, gv::mLandedPlatform, kNoone);
    game::Set(self, gv::mShakesEarth, 0);
    game::Set(self, gv::mStopsTime, 0);
    const bool table = game::Call(bi::instance_exists, self, other, {obj::o_CharacterData}).Bool();
    // The modifier is looked up by the character name in the table's charModifiers map, and is 0
    // when the table is absent.
    game::Set(self, gv::mModifier,
              table ? game::Call(bi::ds_map_find_value, self, other,
                                 {game::GetOf(obj::o_CharacterData, gv::charModifiers),
                                  game::Get(self, gv::mCharacterName)})
                    : game::Value(0));
    // Runs after the name, modifier and ability flags are set.
    game::Run(kwl_Script_char_stats_adjustments, self, other);
}

}  // namespace

namespace player_create {

void StateAndMovement(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mState, player_state::kIdle);
    game::Set(self, gv::mInnerState, player_state::kEnter);
    game::Set(self, gv::mNextState, kNoone);
    game::Set(self, gv::mPlayerIndex, 0);
    // Values set after this script replace any of the same names that the script may set.
    game::Run(kwl_Script_init_character_variables, self, other);
    game::Set(self, gv::mAccelerationAmt, player_state::kAcceleration);
    game::Set(self, gv::mActiveSpriteName, kNoone);
    game::Set(self, gv::mGravity, player_state::kGravity);
    game::Set(self, gv::mTargetSpeed, 0);
    game::Set(self, gv::mMaxSpeed, kMaxSpeed);
    game::Set(self, gv::mInAirCount, 0);
    game::Set(self, gv::mAdditionalSpeed, 0);
    game::Set(self, gv::mASpeedReductionSpeed, kBonusDecay);
    game::Set(self, gv::mBounceModifier, 1);
    game::Set(self, gv::mIsImmuneToBullet, 0);
    game::Set(self, gv::mCoinSpeedBoostModifier, 1);
}

void BurnAndFlash(CInstance* self)
{
    game::Set(self, gv::mTouchBottomSpikes, 0);
    game::Set(self, gv::mCharred, 0);
    game::Set(self, gv::mSmokeSpawnElapsed, 0);
    game::Set(self, gv::mFlashAlpha, 0);
}

void Sprites(CInstance* self, CInstance* other)
{
    // Both maps belong to this instance and are destroyed in the destroy event.
    const game::Value sprites = game::Call(bi::ds_map_create, self, other);
    game::Set(self, gv::mSprites, sprites);
    game::Run(kwl_Script_assign_player_sprite, self, other, {sprites, game::Get(self, gv::mCharacterName)});
    const game::Value speeds = game::Call(bi::ds_map_create, self, other);
    game::Set(self, gv::mImageSpeeds, speeds);
    for (const auto& entry : kImageSpeeds)
        game::Call(bi::ds_map_add, self, other, {speeds, entry.key, entry.speed});
}

void Companions(CInstance* self, CInstance* other)
{
    // An existing coin counter is kept, so a new player never adds a second one.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_PlayerCoinCounter}).Bool())
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_PlayerCoinCounter});
    const game::Value hitbox = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_PlayerHitBox});
    game::Set(self, gv::mHitbox, hitbox);
    game::SetOf(hitbox.Int(), bv::visible, false);
    // The hitbox is invisible and sits at a depth one less than the player's. Its id is kept in
    // mHitbox for the destroy event.
    game::SetOf(hitbox.Int(), bv::depth, game::Get(self, bv::depth).Real() - 1);
}

void Flags(CInstance* self)
{
    for (const CodeVariableRef* flag : {&gv::leftPressed, &gv::rightPressed, &gv::leftY, &gv::rightY, &gv::mIgnoreInput,
                                        &gv::mInternalPaused, &gv::mInvulnerable, &gv::mToCaptureScreen})
        game::Set(self, *flag, 0);
    for (const CodeVariableRef* uniform :
         {&gv::mShaderLightPosUniform, &gv::mShaderLightPosUniform2, &gv::mShaderFlashPosUniform})
        game::Set(self, *uniform, kNoone);
    game::Set(self, gv::mDrawArrows, 0);
    game::Set(self, gv::mArrowElapsed, 0);
    // Starts on the dim value 0.5 that DrawArrows blinks from.
    game::Set(self, gv::mArrowAlpha, 0.5);
}

}  // namespace player_create

void kwl_Object_o_Player_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    player_create::StateAndMovement(self, other);
    SetTrail(self);
    player_create::BurnAndFlash(self);
    SetCharacter(self, other);
    player_create::Sprites(self, other);
    // The shadow is made for this instance's id at alpha 0.25.
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
    player_create::Companions(self, other);
    player_create::Flags(self);
}

void kwl_Object_o_Player_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::ds_map_destroy, self, other, {game::Get(self, gv::mSprites)});
    game::Call(bi::ds_map_destroy, self, other, {game::Get(self, gv::mImageSpeeds)});
    // Destroy runs with the instance whose id is stored in mHitbox as self.
    player_with::Each(self, other, game::Get(self, gv::mHitbox).Int(), [](CInstance* hitbox, CInstance* with) {
        game::Call(bi::instance_destroy, hitbox, with);
        return true;
    });
}

void kwl_Object_o_Player_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// Alarm 0 has no actions of its own.
void kwl_Object_o_Player_Alarm_0(CInstance*, CInstance*) { GAME_ROUTINE(); }

// The hitbox's pre-create event only runs its parent's.
void kwl_Object_o_PlayerHitBox_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
