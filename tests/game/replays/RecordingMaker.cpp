/*
 * Plays one attempt at a replay case by reading the game's state every step and queuing SDL key
 * events. It then checks that the script it logged rebuilds the very records the runner latched.
 * Attempt owns the loop: it starts a ReplayRun, and each step it tests Reached, ends the attempt
 * on a death that is given up, calls Decide and runs one frame. Decide releases the previous
 * press, counts the steps the room has run settled, and then picks the input from one of four
 * sources: the coin course, the continue menu, the level player, or MenuInput. Hold and Press both
 * log into the timeline as they queue events, which keeps the script matched to what the game
 * received. A disabled test tries variations of each named case and saves the first script that
 * reaches its goal.
 */
#include "tests/game/replays/RecordingMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "runner/platform/Window.h"
#include "runner/run/InputRecord.h"
#include "tests/game/replays/ReplayCases.h"
#include "tools/inputscript/InputScript.h"

GAME_BUILTIN(ds_list_find_value)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace replays {
namespace {

// The player's mState value that CoinRunInput, ContinueInput and Attempt compare against to tell
// that the player is dying.
constexpr double kDying = 3;
constexpr int kSettle = 30;     // steps a menu room runs settled before a key
constexpr int kPressGap = 45;   // steps between two presses in a menu
constexpr int kMoveGap = 4;     // steps between two moves on the level map
constexpr int kDeadWait = 900;  // steps a death may last before a continue
// With fewer saved coins than this, ContinueInput gives up instead of paying.
constexpr double kLowestContinue = 50;

// Queues a key event addressed to the game's window, with both the keycode and its matching
// scancode filled in, so code reading either field sees the key.
void PushKey(Uint32 type, SDL_Keycode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDLWindow_Id();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// A room counts as settled when no transition-in instance exists and the global pause is 0. Menus
// wait for kSettle such steps in a row.
bool Settled()
{
    return ReplayRun::First(obj::o_TransitionIn) == nullptr && game::Global(gv::pause).Real() == 0;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which
// Attempt's comparison treats as a mismatch, because n is then 0.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Output for REPLAY_TRACE: the flag and the boss state when they exist, then one line with the
// room, pause, distance and player. A value of -1 marks a missing counter or player.
void Trace(int step)
{
    CInstance* counter = ReplayRun::First(obj::o_DistanceCounter);
    CInstance* p = ReplayRun::First(obj::o_Player);
    if (CInstance* flag = ReplayRun::First(obj::o_Flag))
        std::printf("  flag at %g,%g on %g activated %g\n", game::Get(flag, bv::x).Real(), game::Get(flag, bv::y).Real(),
                    game::Get(flag, gv::mPlatformRef).Real(), game::Get(flag, gv::mActivated).Real());
    if (CInstance* controller = ReplayRun::First(obj::o_BossController))
        std::printf("  boss state %g shells %d\n", game::Get(controller, gv::mState).Real(),
                    game::Call(bi::instance_number, nullptr, nullptr, {obj::o_BossTopShell}).Int() +
                        game::Call(bi::instance_number, nullptr, nullptr, {obj::o_BossBottomShell}).Int());
    std::printf("step %d room %d pause %g metres %g player %s state %g at %g,%g\n", step, ReplayRun::Room(),
                game::Global(gv::pause).Real(), counter != nullptr ? game::Get(counter, gv::mPlayerMeters).Real() : -1,
                p != nullptr ? "yes" : "no", p != nullptr ? game::Get(p, gv::mState).Real() : -1,
                p != nullptr ? game::Get(p, bv::x).Real() : 0, p != nullptr ? game::Get(p, bv::y).Real() : 0);
}

// Prints the scene from the step before a death, filtered to hazards near the player. Most kinds
// must be within 40 px, chains 80 px vertically and ledges 30 px. Non-bobbing stompable shells are
// printed wherever they are.
void DescribeDeath(const level_player::Scene& s)
{
    std::printf("  last seen: player %g,%g v %g,%g ceiling %g floor %g\n", s.x, s.y, s.vx, s.vy, s.ceiling, s.floor);
    for (const auto& w : s.walkers)
        if (std::abs(w.x - s.x) < 40 && std::abs(w.box.top - s.y) < 40)
            std::printf("  walker at %g,%g\n", w.x, w.box.top);
    for (const auto& b : s.shots)
        if (std::abs(b.box.top - s.y) < 40)
            std::printf("  shot at %g,%g v %g\n", b.box.left, b.box.top, b.vx);
    for (const auto& c : s.chains)
        if (std::abs(c.cy - s.y) < 80)
            std::printf("  chain at %g,%g orbs %d\n", c.cx, c.cy, c.orbs);
    for (const auto& f : s.flyers)
        if (std::abs(f.top - s.y) < 40)
            std::printf("  flyer at %g,%g\n", f.left, f.top);
    for (const auto& m : s.bossHazards)
        if (std::abs(m.box.top - s.y) < 40 && std::abs(m.box.left - s.x) < 40)
            std::printf("  boss part %d at %g..%g,%g..%g\n", m.part, m.box.left, m.box.right, m.box.top, m.box.bottom);
    for (const auto& f : s.stompable)
        if (!f.bobs)
            std::printf("  shell on part %d at %g..%g,%g..%g\n", f.part, f.box.left, f.box.right, f.box.top,
                        f.box.bottom);
    for (const auto& l : s.ledges)
        if (std::abs(l.top - s.y) < 30)
            std::printf("  ledge %g..%g top %g kind %d armed %g\n", l.x, l.x + l.width, l.top, int(l.kind), l.armedIn);
}

}  // namespace

bool Reached(const ReplayCase& c)
{
    // kLevelWon and kCoins both need the level map with levelProgress one past the case's level.
    // For example, a level 3 case is won when progress reads 4. kCoins also needs kUnlocked in the
    // save.
    switch (c.goal) {
    case Goal::kLevelWon:
        return ReplayRun::Room() == rm::levelselect && ReplayRun::Save(gv::levelProgress) == c.save.level + 1;
    case Goal::kEnding:
        return ReplayRun::Room() == rm::ending && ReplayRun::First(obj::o_Credits) != nullptr;
    case Goal::kEndless: {
        CInstance* counter = ReplayRun::First(obj::o_DistanceCounter);
        return counter != nullptr && game::Get(counter, gv::mPlayerMeters).Real() >= kEndlessDistance;
    }
    case Goal::kCoins:
        return ReplayRun::Room() == rm::levelselect && ReplayRun::Save(gv::levelProgress) == c.save.level + 1 &&
               Unlocked(kUnlocked);
    }
    // This is reached only for a goal value that none of the cases above handles.
    return false;
}

// Walks the save object's unlockedCharacters list by index and compares each entry's text with the
// name. With no save object, the answer is false.
bool Unlocked(const char* character)
{
    CInstance* save = ReplayRun::First(obj::o_SaveData);
    if (save == nullptr)
        return false;
    const game::Value list = game::Get(save, gv::unlockedCharacters);
    const int n = game::Call(bi::ds_list_size, nullptr, nullptr, {list}).Int();
    for (int i = 0; i < n; ++i)
        if (game::Call(bi::ds_list_find_value, nullptr, nullptr, {list, i}).Text() == std::string(character))
            return true;
    return false;
}

// coinPhase_ moves through these phases: 0 until 3 coins are held, 1 until the death, 2 until the
// player is back, 3 until the first press right on the select screen, then 4. Returning true means
// this step's input is decided here.
bool RecordingMaker::CoinRunInput()
{
    const int room = ReplayRun::Room();
    const int step = run_->Steps();
    CInstance* p = ReplayRun::First(obj::o_Player);
    const bool dead = p != nullptr && game::Get(p, gv::mState).Real() == kDying;
    if (room == rm::game) {
        if (coinPhase_ == 0 && ReplayRun::Vars(gv::currCoins) >= 3)
            coinPhase_ = 1;  // enough picked up: let the ceiling take it
        if (coinPhase_ == 1 && dead)
            coinPhase_ = 2;
        if (coinPhase_ == 2 && p != nullptr && !dead)
            coinPhase_ = 3;  // continued
        // In phases 1 and 2 no arrow is held, and once the player is dying the continue menu is
        // worked.
        if (coinPhase_ == 1 || coinPhase_ == 2) {
            Hold(0);
            if (coinPhase_ == 2)
                ContinueInput();
            return true;
        }
        return false;
    }
    // On the map after the level is won (progress 2) but before the unlock, escape is pressed once
    // the room is settled, at most once every kPressGap steps.
    if (room == rm::levelselect && ReplayRun::Save(gv::levelProgress) == 2 && !Unlocked(kUnlocked)) {
        Hold(0);
        if (settled_ >= kSettle && step - lastPress_ >= kPressGap)
            Press(SDLK_ESCAPE, "escape");
        return true;
    }
    if (room == rm::charselect && ReplayRun::Save(gv::levelProgress) == 2) {
        Hold(0);
        if (settled_ < kSettle || step - lastPress_ < kPressGap)
            return true;
        // On the select screen: one press right, then x is pressed until the character is
        // unlocked. Enter waits three press gaps after the last press.
        if (coinPhase_ == 3) {
            Press(SDLK_RIGHT, "right");
            coinPhase_ = 4;
        } else if (coinPhase_ == 4 && !Unlocked(kUnlocked)) {
            Press(SDLK_x, "x");
        } else if (Unlocked(kUnlocked) && step - lastPress_ >= 3 * kPressGap) {
            Press(SDLK_RETURN, "enter");
        }
        return true;
    }
    return false;
}

// Keeps a sliding history of boss forecasts and scroll amounts. An unknown boss clears both, so
// the comparison restarts from scratch.
void RecordingMaker::CheckForecast(const level_player::Scene& scene)
{
    constexpr size_t kAhead = 30;
    if (!scene.boss.Known()) {
        forecasts_.clear();
        scrolls_.clear();
        return;
    }
    forecasts_.push_back(scene.boss);
    scrolls_.push_back(scene.dY);
    // The history must hold more than kAhead entries; the oldest is dropped so that it stays at
    // kAhead.
    if (forecasts_.size() <= kAhead)
        return;
    forecasts_.erase(forecasts_.begin());
    scrolls_.erase(scrolls_.begin());
    const level_player::BossForecast& then = forecasts_.front();
    double scrolled = 0;
    // Sums every stored scroll except the current step's. Subtracting that sum from the current y
    // moves the parts back into the frame the old forecast was made in.
    for (size_t i = 0; i + 1 < scrolls_.size(); ++i)
        scrolled += scrolls_[i];
    double worst = 0;
    const auto& now = scene.boss.parts[0];
    // The forecast entry kAhead steps on, or its last entry if the forecast is shorter.
    const auto& said = then.parts[std::min(kAhead, then.parts.size() - 1)];
    for (size_t i = 0; i < now.size() && i < said.size(); ++i)
        worst = std::max(worst, std::hypot(now[i].x - said[i].x, now[i].y - scrolled - said[i].y));
    // The result is printed only every 30th step, to keep the trace short.
    if (run_->Steps() % 30 == 0)
        std::printf("  forecast %zu steps ahead: parts off by %.1f px at most\n", kAhead, worst);
}

bool RecordingMaker::ContinueInput()
{
    CInstance* p = ReplayRun::First(obj::o_Player);
    if (p == nullptr || game::Get(p, gv::mState).Real() != kDying)
        return false;
    Hold(0);
    // The game-over menu offers restart, continue and home, in that order:
    // down to the continue once the menu takes keys, then confirm pays.
    CInstance* menu = ReplayRun::First(obj::o_UIGameOverContainer);
    // Waits until the game-over menu exists, its mState is 1, and kPressGap steps have passed
    // since the last press.
    if (menu == nullptr || game::Get(menu, gv::mState).Real() != 1 || run_->Steps() - lastPress_ < kPressGap)
        return true;
    // If a continue was already paid in this run, or the coins are too few, givenUp_ is set, which
    // lets Attempt end the attempt at once.
    if (ReplayRun::Vars(gv::coinContinued) != 0 || ReplayRun::Save(gv::coins) < kLowestContinue) {
        givenUp_ = true;
        return true;
    }
    // Presses down until the active index is 1, then presses enter. Each press waits for the gap
    // checked above.
    if (game::Get(menu, gv::mActiveIndex).Real() != 1)
        Press(SDLK_DOWN, "down");
    else
        Press(SDLK_RETURN, "enter");
    return true;
}

// The direction is logged every step, but events are sent only on a change. Going from left to
// right sends the left key-up before the right key-down.
void RecordingMaker::Hold(int direction)
{
    timeline_.Hold(run_->Steps(), direction);
    if (direction == held_)
        return;
    if (held_ != 0)
        PushKey(SDL_KEYUP, held_ < 0 ? SDLK_LEFT : SDLK_RIGHT);
    if (direction != 0)
        PushKey(SDL_KEYDOWN, direction < 0 ? SDLK_LEFT : SDLK_RIGHT);
    held_ = direction;
}

// Sends only the key-down. Decide sends the key-up at the start of the next step through release_,
// so each press lasts one step.
void RecordingMaker::Press(SDL_Keycode key, const char* name)
{
    PushKey(SDL_KEYDOWN, key);
    timeline_.Press(run_->Steps(), name);
    release_ = key;
    lastPress_ = run_->Steps();
}

void RecordingMaker::MenuInput(const ReplayCase& c, int variation)
{
    const int step = run_->Steps();
    const int room = ReplayRun::Room();
    // The map's selection moves at every press once the key was let go.
    const bool moving = room == rm::levelselect && mapMoves_ > 0 && mapMoves_ < 2 * variation;
    if (settled_ < kSettle || step - lastPress_ < (moving ? kMoveGap : kPressGap))
        return;
    // The title takes no key until its mMusicPlayed is 1.
    if (room == rm::title) {
        CInstance* title = ReplayRun::First(obj::o_Title);
        if (title == nullptr || game::Get(title, gv::mMusicPlayed).Real() != 1)
            return;
    }
    if (room == rm::levelselect) {
        // Each move of the selection plays a sound at a random pitch: a
        // move away and back draws twice from the generator.
        if (mapMoves_ < 2 * variation) {
            // Moves alternate between away and back, so the selection ends where it started. With
            // variation 2, a level below 26 gets down, up, down, up, and level 26 gets up first.
            const bool away = mapMoves_ % 2 == 0;
            const bool down = c.save.level < 26 ? away : !away;
            Press(down ? SDLK_DOWN : SDLK_UP, down ? "down" : "up");
            ++mapMoves_;
            return;
        }
        // An endless case presses right instead of enter on the map, each time the gap allows.
        if (c.goal == Goal::kEndless) {
            Press(SDLK_RIGHT, "right");
            return;
        }
    }
    Press(SDLK_RETURN, "enter");
}

void RecordingMaker::Decide(const ReplayCase& c, int variation)
{
    // The release comes before anything else, so the previous step's press is let go even when
    // this step returns early.
    if (release_ != 0) {
        PushKey(SDL_KEYUP, release_);
        release_ = 0;
    }

    const int room = ReplayRun::Room();
    // Entering a new room restarts the settle count.
    if (room != room_) {
        room_ = room;
        settled_ = 0;
    }
    // Any unsettled step resets the count to 0, so kSettle means that many settled steps in a row.
    settled_ = Settled() ? settled_ + 1 : 0;
    // The coin course runs before the generic continue handling because it leads its own death and
    // continue.
    if (c.goal == Goal::kCoins && CoinRunInput())
        return;
    if (room == rm::game && ContinueInput())
        return;
    if (room == rm::game) {
        const level_player::Scene scene = level_player::Look();
        // The scene is kept so that Attempt can describe it if the player dies.
        last_ = scene;
        if (std::getenv("REPLAY_TRACE") != nullptr)
            CheckForecast(scene);
        const int d = player_.Choose(scene);
        if (std::getenv("REPLAY_TRACE") != nullptr && run_->Steps() % 120 == 0) {
            std::printf("  choose %d; vx %g vy %g flag %d at %g\n", d, scene.vx, scene.vy, scene.flag, scene.flagX);
            for (const auto& l : scene.ledges)
                if (std::abs(l.top - scene.y) < 40)
                    std::printf("  ledge %g x %g..%g top %g goal %d\n", l.id, l.x, l.x + l.width, l.top, l.goal);
        }
        Hold(d);
        return;
    }
    // Outside the game room no arrow is held. Hold(0) releases one that is still down.
    Hold(0);
    // The ending plays to its credits by itself.
    if (room != rm::ending)
        MenuInput(c, variation);
}

MadeRecording RecordingMaker::Attempt(const ReplayCase& c, int variation)
{
    MadeRecording made;
    ReplayRun run;
    // run_ points at this local run, which the members called below use for step counts.
    run_ = &run;
    const std::filesystem::path recorded = run.Folder() / "recorded.rec";
    // There is no playback, and the runner records to recorded.rec in the run's folder.
    // REPLAY_DRAW turns drawing on.
    if (!run.Start(c.save, "", recorded.string(), std::getenv("REPLAY_DRAW") != nullptr)) {
        made.why = "the game did not start";
        return made;
    }
    // The loop ends at the budget, when the game stops running, when the goal is reached, or when
    // a death ends the attempt.
    for (; run.Steps() < c.budget && ReplayRun::Running();) {
        if (Reached(c)) {
            made.reached = true;
            break;
        }
        if (ReplayRun::Room() == rm::game) {
            CInstance* p = ReplayRun::First(obj::o_Player);
            const bool dead = p != nullptr && game::Get(p, gv::mState).Real() == kDying;
            // deadFor_ is still 0 on the first dying step, so the death is printed once.
            if (dead && deadFor_ == 0 && std::getenv("REPLAY_TRACE") != nullptr) {
                std::printf("died at step %d (coins %g, paid continue %g)\n", run.Steps(), ReplayRun::Save(gv::coins),
                            ReplayRun::Vars(gv::coinContinued));
                DescribeDeath(last_);
            }
            // Counts consecutive dying steps and drops back to 0 as soon as the player lives.
            deadFor_ = dead ? deadFor_ + 1 : 0;
            // A death a continue (paid, or the boss fight's free one) may
            // still undo is waited out.
            if (dead && !(c.goal == Goal::kCoins && coinPhase_ < 3) && (givenUp_ || deadFor_ > kDeadWait)) {
                made.why = "died at step " + std::to_string(run.Steps());
                break;
            }
        }
        Decide(c, variation);
        if (std::getenv("REPLAY_TRACE") != nullptr && run.Steps() % 120 == 0)
            Trace(run.Steps());
        run.Frame();
    }
    made.steps = run.Steps();
    if (!made.reached && made.why.empty())
        made.why = "out of steps in room " + std::to_string(ReplayRun::Room());
    run.Stop();
    std::ostringstream header;
    header << "# " << c.name << ": made by RecordingMaker (the level player reading the game's state),\n"
           << "# variation " << variation << " (moves on the level map before the level starts)";
    if (c.save.character != "Player")
        header << ",\n# played as " << c.save.character;
    header << ".\n";
    // The script covers made.steps + 1 steps.
    made.script = timeline_.Script(header.str(), made.steps + 1);
    if (made.reached) {
        // The script must give the very records the run latched.
        std::vector<uint8_t> records;
        std::string error;
        // The script is built back into binary records exactly as playback would use it.
        if (!inputscript::InputScript_Build(made.script, &records, &error)) {
            made.reached = false;
            made.why = "script: " + error;
        } else {
            const std::string latched = Bytes(recorded);
            const size_t n = std::min(latched.size(), records.size());
            // The last character is left out: the game takes it in its
            // step and writes a marker back, which the latch then records.
            size_t at = 0;
            // Bytes at offsets 0 to 3 of each INPUT_RECORD_SIZE record are never compared. `at`
            // stops at the first other byte that differs. For example, at = 2 * INPUT_RECORD_SIZE
            // + 5 reports step 2, byte 5.
            while (at < n && (uint8_t(latched[at]) == records[at] || at % INPUT_RECORD_SIZE < 4))
                ++at;
            // An empty latch counts as a failure, as does any difference. Both record sets are
            // then written to /tmp to be compared by hand.
            if (n == 0 || at < n) {
                std::ofstream("/tmp/replay_latched.rec", std::ios::binary) << latched;
                std::ofstream("/tmp/replay_built.rec", std::ios::binary) << std::string(records.begin(), records.end());
                made.reached = false;
                made.why = "the script's records differ from the latched ones at step " +
                           std::to_string(at / INPUT_RECORD_SIZE) + ", byte " +
                           std::to_string(at % INPUT_RECORD_SIZE) + " (" +
                           std::to_string(latched.size()) + " bytes latched, " + std::to_string(records.size()) +
                           " built)";
            }
        }
    }
    // run_ is cleared because the run it pointed at ends with this call.
    run_ = nullptr;
    return made;
}

namespace {

// Not part of the suite: run by hand to make recordings, with
//   REPLAY_MAKE=level03,level04 test_game_replays --gtest_also_run_disabled_tests
//       --gtest_filter='*MakeRecordings*'
// (REPLAY_TRIES: variations to try, 12 by default, from REPLAY_FIRST,
// 0 by default). Each one reached is
// written into the recordings folder.
TEST(RecordingMakerTest, DISABLED_MakeRecordings)
{
    const char* names = std::getenv("REPLAY_MAKE");
    ASSERT_NE(names, nullptr) << "name the recordings in REPLAY_MAKE";
    // The counts are read with atoi, so a value that is not a number gives 0.
    const int tries = std::getenv("REPLAY_TRIES") != nullptr ? std::atoi(std::getenv("REPLAY_TRIES")) : 12;
    std::stringstream list(names);
    std::string name;
    while (std::getline(list, name, ',')) {
        const ReplayCase* found = FindCase(name);
        ASSERT_NE(found, nullptr) << name;
        // REPLAY_CHARACTER tries another character than the case's (whose
        // perks may suit the level better); the case must then name it.
        ReplayCase tried = *found;
        if (const char* character = std::getenv("REPLAY_CHARACTER")) {
            tried.save.character = character;
            tried.save.characters = std::string("Player,") + character;
        }
        const ReplayCase* c = &tried;
        bool done = false;
        const int first = std::getenv("REPLAY_FIRST") != nullptr ? std::atoi(std::getenv("REPLAY_FIRST")) : 0;
        // Each try uses a fresh RecordingMaker, so no phase, count or timeline carries over. The
        // first reached variation ends the loop.
        for (int variation = first; variation < first + tries && !done; ++variation) {
            RecordingMaker maker;
            const MadeRecording made = maker.Attempt(*c, variation);
            std::printf("%s variation %d: %s (%d steps)\n", name.c_str(), variation,
                        made.reached ? "reached" : made.why.c_str(), made.steps);
            std::fflush(stdout);
            if (made.reached) {
                // Writes the script as <name>.txt in the recordings folder, replacing any older
                // one.
                std::ofstream(RecordingFolder() / (name + ".txt"), std::ios::binary) << made.script;
                done = true;
            }
        }
        EXPECT_TRUE(done) << name;
    }
}

}  // namespace
}  // namespace replays
