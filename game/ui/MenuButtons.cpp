/*
 * Click handling for the small menu buttons that sit on a shared button parent. Each Create runs
 * the parent's create and picks sprites or a caption. Each Step runs the parent's step through
 * Clicked and acts once on the trigger flag that step leaves. The music and sound buttons swap
 * between on and off sprite pairs and write the choice to the save data. The captioned buttons
 * fetch their text by key and open a project page, while the language button asks the text manager
 * to move on.
 */
#include "game/ui/MenuButtons.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/ui/ProjectPages.h"

GAME_BUILTIN(audio_master_gain)
GAME_BUILTIN(audio_sound_gain)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(url_open)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kBackDepth = -19999;
// The event type and number handed to event_perform to run the text manager's first user event.
constexpr int kEvOther = 7;
constexpr int kEvUser0 = 10;

// The sprites a button shows at rest and while held, copied into the parent's idle and down sprite
// fields.
struct SpritePair {
    int idle;
    int down;
};
constexpr SpritePair kMusicOn{spr::spr_082, spr::spr_083};
constexpr SpritePair kMusicOff{spr::spr_080, spr::spr_081};
constexpr SpritePair kSoundOn{spr::spr_090, spr::spr_091};
constexpr SpritePair kSoundOff{spr::spr_092, spr::spr_093};
constexpr SpritePair kAgreement{spr::spr_096, spr::spr_097};

void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

void UsePair(CInstance* self, SpritePair pair, int shown)
{
    game::Set(self, gv::mIdleSprite, pair.idle);
    game::Set(self, gv::mDownSprite, pair.down);
    game::Set(self, bv::sprite_index, shown);
}

// The parent's step, then the click once: answers whether it fired.
bool Clicked(CInstance* self, CInstance* other)
{
    Inherit(self, other);
    // Clearing the flag here means one trigger is acted on in a single step only.
    if (!game::Get(self, gv::mIsTriggered).Bool())
        return false;
    game::Set(self, gv::mIsTriggered, false);
    return true;
}

void Caption(CInstance* self, const char* key)
{
    game::Set(self, gv::mText, game::Run(kwl_Script_get_text, self, self, {key}));
}

void CaptionedCreate(CInstance* self, CInstance* other, const char* key)
{
    Inherit(self, other);
    Caption(self, key);
}

// The caption follows a language change at once: it is fetched every step.
void CaptionedStep(CInstance* self, CInstance* other, const char* key, const char* page)
{
    Caption(self, key);
    if (Clicked(self, other))
        game::Call(bi::url_open, self, other, {page});
}

void AgreementCreate(CInstance* self, CInstance* other, const char* key)
{
    CaptionedCreate(self, other, key);
    UsePair(self, kAgreement, kAgreement.idle);
    // The privacy and terms buttons share this sprite pair and set the parent's trigger-on-release
    // flag.
    game::Set(self, gv::mTriggerOnRelease, true);
}

}  // namespace

void kwl_Object_o_BackButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_094);
    game::Set(self, gv::mDownSprite, spr::spr_095);
    game::Set(self, bv::depth, kBackDepth);
}

void kwl_Object_o_BackButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the options panel is open the button skips the parent's step too, so it neither tracks
    // presses nor fires.
    if (game::Call(bi::instance_exists, self, other, {obj::o_OptionPanel}).Bool())
        return;
    if (!Clicked(self, other))
        return;
    const game::Value transition =
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    // Leaving the endless room clears the global endless flag and goes back to level select. From
    // any other room the transition heads to character select.
    if (game::Equal(game::Get(self, bv::room), rm::endless)) {
        game::SetOf(obj::o_GlobalVars, gv::isEndless, 0);
        game::SetOf(transition.Int(), gv::mTargetRoom, rm::levelselect);
    } else {
        game::SetOf(transition.Int(), gv::mTargetRoom, rm::charselect);
    }
}

void kwl_Object_o_MusicButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    // The starting pair follows the saved music flag and is shown at rest.
    const SpritePair pair = game::GetOf(obj::o_SaveData, gv::playMusic).Bool() ? kMusicOn : kMusicOff;
    UsePair(self, pair, pair.idle);
}

void kwl_Object_o_MusicButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Clicked(self, other))
        return;
    // The new state is read off the picture. If the button shows the music-on pressed sprite,
    // music was on and is turned off; any other sprite turns it on.
    const bool on = !game::Equal(game::Get(self, bv::sprite_index), kMusicOn.down);
    if (on)
        UsePair(self, kMusicOn, kMusicOn.down);
    else
        UsePair(self, kMusicOff, kMusicOff.down);
    // The flag is stored only through the music managers: without one only
    // the picture changes.
    game::With(obj::o_MusicMan, self, other, [&](CInstance* manager, CInstance* button) {
        game::SetOf(obj::o_SaveData, gv::playMusic, on ? 1 : 0);
        game::Set(manager, gv::mVolumeMod, on ? 1 : 0);
        // The gain is applied at once (time 0) as the manager's volume times its new modifier, so
        // a volume of 0.8 plays at 0.8 when on and at 0 when off.
        game::Call(bi::audio_sound_gain, manager, button,
                   {game::Get(manager, gv::mMusicType),
                    game::Get(manager, gv::mVolume).Real() * game::Get(manager, gv::mVolumeMod).Real(), 0});
    });
}

void kwl_Object_o_VolumeButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Inherit(self, other);
    const SpritePair pair = game::GetOf(obj::o_SaveData, gv::playSound).Bool() ? kSoundOn : kSoundOff;
    UsePair(self, pair, pair.idle);
}

void kwl_Object_o_VolumeButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!Clicked(self, other))
        return;
    const bool on = !game::Equal(game::Get(self, bv::sprite_index), kSoundOn.down);
    if (on)
        UsePair(self, kSoundOn, kSoundOn.down);
    else
        UsePair(self, kSoundOff, kSoundOff.down);
    game::SetOf(obj::o_SaveData, gv::playSound, on ? 1 : 0);
    // A master gain of 0 or 1 scales every sound, music included.
    game::Call(bi::audio_master_gain, self, other, {on ? 1 : 0});
}

void kwl_Object_o_FeedbackButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedCreate(self, other, "feedback");
}

void kwl_Object_o_FeedbackButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedStep(self, other, "feedback", project_pages::kFeedback);
}

void kwl_Object_o_TwitterButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedCreate(self, other, "twitter");
}

void kwl_Object_o_TwitterButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedStep(self, other, "twitter", project_pages::kSocial);
}

void kwl_Object_o_LanguageButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedCreate(self, other, "language");
}

void kwl_Object_o_LanguageButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Unlike the other captioned buttons, this one opens no page; a click fires the text manager's
    // user event instead.
    Caption(self, "language");
    if (!Clicked(self, other))
        return;
    game::With(obj::o_TextManager, self, other, [](CInstance* manager, CInstance* button) {
        game::Call(bi::event_perform, manager, button, {kEvOther, kEvUser0});
    });
}

void kwl_Object_o_PrivacyButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    AgreementCreate(self, other, "agreement_privacy");
}

void kwl_Object_o_PrivacyButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedStep(self, other, "agreement_privacy", project_pages::kPrivacy);
}

void kwl_Object_o_TermsButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    AgreementCreate(self, other, "agreement_tos");
}

void kwl_Object_o_TermsButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    CaptionedStep(self, other, "agreement_tos", project_pages::kTerms);
}

// Each of these objects' pre-create only runs the parent's, so one macro writes all of them.
#define UI_PRE_CREATE(object)                                           \
    void kwl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) \
    {                                                                   \
        GAME_ROUTINE();                                                 \
        Inherit(self, other);                                           \
    }
UI_PRE_CREATE(o_BackButton)
UI_PRE_CREATE(o_MusicButton)
UI_PRE_CREATE(o_VolumeButton)
UI_PRE_CREATE(o_FeedbackButton)
UI_PRE_CREATE(o_TwitterButton)
UI_PRE_CREATE(o_LanguageButton)
UI_PRE_CREATE(o_PrivacyButton)
UI_PRE_CREATE(o_TermsButton)
