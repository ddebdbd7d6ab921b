/*
 * Forecasts where each part of the boss's chain will be over the next steps without running the
 * game. ForecastBoss reads the parts' positions, the frame time, the scroll and any damage pause.
 * ReadMover picks the law that moves the body: a running charge, a warning whose charge is still
 * to come, or the last step's move repeated. Each forecast step, StepBody moves the body and Drag
 * pulls the chain after it. Entry 0 is the present, and Moved and HeadingAt read entries with the
 * step clamped to what was forecast.
 */
#include "tests/game/common/BossForecast.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(xprevious)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(yprevious)

namespace level_player {
namespace {

// The boss's laws, as its charges move it.
constexpr double kApart = 20;          // between two parts of the chain
// Sway in radians gained each second; its sine times kWaveWidth sets x.
constexpr double kWaveRate = 10;       // a straight charge's sway, radians a second
constexpr double kWaveWidth = 8;
constexpr double kLaneInset = 30;      // the outer lanes from the play area's edge
constexpr double kHalfPlayArea = 90;
// A side charge crosses at speed * 0.45 * direction per second, while its climb factor grows by
// kRiseGrowth each second.
constexpr double kCrossing = 0.45;     // a side charge's speed across, of the attack speed
constexpr double kRiseGrowth = 0.25;
constexpr double kFirstChargeSpeed = 220;
constexpr double kFirstChargeTurn = 4;
// Added to the warning's own steps before its charge first moves.
constexpr int kCreateDelay = 2;        // steps from a warning's end to its charge's first move
constexpr double kPi = 3.14159265358979323846;

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

// Takes the listed objects in order and returns the first one whose first instance has a
// non-negative id that still exists; null if none does.
CInstance* First(std::initializer_list<int> objects)
{
    for (const int object : objects) {
        const double id = game::Call(bi::instance_find, nullptr, nullptr, {object, 0}).Real();
        if (id >= 0 && game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool())
            if (CInstance* found = Instance_FindById(int(id)))
                return found;
    }
    return nullptr;
}

double Script(int script, CInstance* self) { return game::CallScript(script, self, self).Real(); }

// What moves the body from now on.
struct Mover {
    // kDrift repeats the last step's move; the other kinds follow a charge's law.
    enum Kind { kDrift, kStraight, kSide, kTurn } kind = kDrift;
    int waitSteps = 0;        // steps before it starts (a warning still running)
    bool placed = true;       // false: it is put at its start when it starts
    Point start;              // where a charge still to come puts the body (room)
    double heading = 90;
    double initialX = 0, wave = 0;         // straight
    double across = 1, rise = 0;           // side
    double target = 0;                     // the first charge's turn
    double dx = 0, dy = 0;                 // drift: the last step's move
};

// Checked in this order: a running straight charge, side charge or first charge, then a bottom
// warning, then a side warning. The first one found wins, and drift applies when none is found.
Mover ReadMover(CInstance* body, double dt, double scroll)
{
    Mover m;
    m.heading = Real(body, gv::mDirection);
    m.dx = Real(body, bv::x) - Real(body, bv::xprevious);
    // The scroll is taken out of the last vertical move.
    m.dy = Real(body, bv::y) - Real(body, bv::yprevious) - scroll;
    if (CInstance* charge = First({obj::o_BossChargeStraight, obj::o_BossChargeStraightLeft,
                                   obj::o_BossChargeStraightRight})) {
        m.kind = Mover::kStraight;
        m.initialX = Real(charge, gv::mBossInitialX);
        m.wave = Real(charge, gv::mWaveElapsed);
        return m;
    }
    if (CInstance* charge = First({obj::o_BossChargeSide, obj::o_BossChargeSideLeft, obj::o_BossChargeSideRight})) {
        m.kind = Mover::kSide;
        m.across = Real(charge, gv::mAttackDir);
        m.rise = Real(charge, gv::mYModifier);
        return m;
    }
    if (CInstance* charge = First({obj::o_BossFirstCharge02})) {
        m.kind = Mover::kTurn;
        m.target = Real(charge, gv::mTargetDir);
        return m;
    }
    // Steps to wait: a duration of 0.5 at dt 1/60 gives ceil(30) + 2 = 32. A negative duration
    // counts as 0.
    const auto wait = [&](CInstance* warning) {
        return int(std::ceil(std::max(0.0, Real(warning, gv::mDuration)) / dt)) + kCreateDelay;
    };
    CInstance* any = body;
    const double centre = Script(scr::get_screencenter_x, any);
    if (CInstance* warning = First({obj::o_BossBottomCenterAppearance, obj::o_BossBottomLeftAppearance,
                                    obj::o_BossBottomRightAppearance})) {
        m.kind = Mover::kStraight;
        m.waitSteps = wait(warning);
        m.placed = false;
        // The lane is -1 for the left warning, 1 for the right and 0 for the centre; start x is
        // the centre plus lane times 60.
        const int object = First({obj::o_BossBottomLeftAppearance}) != nullptr    ? -1
                           : First({obj::o_BossBottomRightAppearance}) != nullptr ? 1
                                                                                   : 0;
        m.start = {centre + object * (kHalfPlayArea - kLaneInset), Script(scr::get_gamespace_bottom, any)};
        m.initialX = m.start.x;
        m.heading = 90;
        return m;
    }
    if (CInstance* warning = First({obj::o_BossLeftAppearance, obj::o_BossRightAppearance})) {
        m.kind = Mover::kSide;
        m.waitSteps = wait(warning);
        m.placed = false;
        // From the right, the body starts at the right edge heading 180 and crosses leftwards;
        // otherwise it starts at the left edge heading 0.
        const bool fromRight = First({obj::o_BossRightAppearance}) != nullptr;
        m.start = {fromRight ? Script(scr::get_gamespace_right, any) : Script(scr::get_gamespace_left, any),
                   Real(body, gv::mSideChargePosY)};
        m.across = fromRight ? -1 : 1;
        m.heading = fromRight ? 180 : 0;
        return m;
    }
    return m;
}

// One step of the body by the mover's law; the chain follows.
void StepBody(Mover& m, Point& body, double dt, double speed)
{
    switch (m.kind) {
    case Mover::kDrift:
        body.x += m.dx;
        body.y += m.dy;
        break;
    case Mover::kStraight:
        // x = initialX + 8 sin(wave), with wave rising by 10 a second, while y falls by speed a
        // second, so the body climbs the screen.
        m.wave += kWaveRate * dt;
        body.x = m.initialX + std::sin(m.wave) * kWaveWidth;
        body.y -= dt * speed;
        break;
    case Mover::kSide: {
        const Point before = body;
        // rise starts from the charge's mYModifier, so the climb steepens each second. The heading
        // follows the actual move, with y flipped because screen y grows downwards.
        body.y -= dt * speed * m.rise;
        body.x += dt * speed * kCrossing * m.across;
        m.rise += dt * kRiseGrowth;
        m.heading = std::atan2(-(body.y - before.y), body.x - before.x) * 180 / kPi;
        break;
    }
    case Mover::kTurn: {
        // The heading closes 4 * dt of its gap to the target each step, 1/15 of it at dt 1/60,
        // while the body moves 220 pixels a second along it.
        m.heading += (m.target - m.heading) * kFirstChargeTurn * dt;
        const double a = m.heading * kPi / 180;
        body.x += kFirstChargeSpeed * std::cos(a) * dt;
        body.y -= kFirstChargeSpeed * std::sin(a) * dt;
        break;
    }
    }
}

// One pass from front to back. A part farther than kApart from the one before is pulled along the
// line to exactly kApart, so a gap of 25 moves it 5; the part behind is then measured from that
// new place. Closer parts stay.
void Drag(std::vector<Point>& parts)
{
    for (size_t i = 1; i < parts.size(); ++i) {
        const double dx = parts[i - 1].x - parts[i].x, dy = parts[i - 1].y - parts[i].y;
        const double d = std::hypot(dx, dy);
        if (d <= kApart)
            continue;
        parts[i].x += dx * (d - kApart) / d;
        parts[i].y += dy * (d - kApart) / d;
    }
}

}  // namespace

Point BossForecast::Moved(int part, int step) const
{
    // The step is clamped between 0 and the last forecast entry. The result is the offset from
    // entry 0, not a position.
    const size_t n = std::min(size_t(std::max(step, 0)), parts.size() - 1);
    return {parts[n][size_t(part)].x - parts[0][size_t(part)].x, parts[n][size_t(part)].y - parts[0][size_t(part)].y};
}

double BossForecast::HeadingAt(int step) const
{
    return heading[std::min(size_t(std::max(step, 0)), heading.size() - 1)];
}

BossForecast ForecastBoss(int steps)
{
    BossForecast f;
    CInstance* body = First({obj::o_Boss});
    // An empty forecast when there is no body, a listed part is missing or the chain has no parts.
    if (body == nullptr)
        return f;
    const int count = game::Get(body, gv::mPartsCount).Int();
    std::vector<Point> parts;
    for (int i = 0; i < count; ++i) {
        CInstance* part = Instance_FindById(game::Get(body, gv::mParts, i).Int());
        if (part == nullptr)
            return f;
        parts.push_back({Real(part, bv::x), Real(part, bv::y)});
    }
    if (parts.empty())
        return f;
    // A dt of 0 falls back to 1/60, so the waits divided by it stay finite.
    const double dt = game::Global(gv::dt).Real() > 0 ? game::Global(gv::dt).Real() : 1.0 / 60;
    CInstance* logic = First({obj::o_GameLogic});
    const double scroll = logic != nullptr ? Real(logic, gv::dY) : 0;
    const double speed = Real(body, gv::mAttackSpeed);
    Mover m = ReadMover(body, dt, scroll);
    // Steps the damage pause still holds: the body stands still through them while the chain keeps
    // settling.
    int frozen = 0;
    if (CInstance* pause = First({obj::o_DamagePause}))
        frozen = int(std::ceil(std::max(0.0, Real(pause, gv::mDuration)) / dt));
    Point at{Real(body, bv::x), Real(body, bv::y)};
    f.parts.push_back(parts);
    f.heading.push_back(m.heading);
    for (int n = 1; n <= steps; ++n) {
        // The body drags its chain in its own step, before the charge moves
        // it: the chain follows where the body was a step before.
        const Point before = at;
        // Decided before this step's moves, so a chain still to be laid out, or waiting on its
        // warning, is not dragged.
        const bool dragging = m.placed && m.waitSteps == 0;
        if (frozen > 0) {
            --frozen;
        } else if (m.waitSteps > 0) {
            --m.waitSteps;
        } else {
            if (!m.placed) {
                // The charge lays the chain out straight behind the body,
                // at its start in the room as it will then be scrolled.
                m.placed = true;
                // The start y is shifted by n steps of scroll, as far as the room will have moved
                // by then.
                at = {m.start.x, m.start.y - scroll * n};
                // Parts are laid back from the heading, 20 apart. Heading 90 gives back 270, with
                // cos 0 and sin -1, so part i sits 20i below the body.
                const double back = (m.heading + 180) * kPi / 180;
                for (size_t i = 0; i < parts.size(); ++i)
                    parts[i] = {at.x + double(i) * kApart * std::cos(back), at.y - double(i) * kApart * std::sin(back)};
            }
            StepBody(m, at, dt, speed);
        }
        // The front part takes the body's place from before this step, so the chain lags one step
        // behind.
        if (dragging)
            parts[0] = before;
        Drag(parts);
        f.parts.push_back(parts);
        f.heading.push_back(m.heading);
    }
    return f;
}

}  // namespace level_player
