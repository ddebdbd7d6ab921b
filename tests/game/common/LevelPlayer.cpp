#include "tests/game/common/LevelPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ViewCompat.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_number)
GAME_BUILTIN_VARIABLE(bbox_bottom)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(xprevious)
GAME_BUILTIN_VARIABLE(yprevious)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace level_player {
namespace {

// The player's movement as its end step makes it.
constexpr double kGroundGrip = 48;
constexpr double kAirGrip = 48 * 0.4;
constexpr int kFloorSteps = 6;  // steps the floor still counts after the last landing
constexpr double kStompReach = 9;
constexpr double kBounce = -125;
constexpr double kPlayArea = 180;
// The level around it.
constexpr double kTileHeight = 10;
constexpr double kSpikeHeight = 10;
constexpr double kOrbSpacing = 12;
constexpr double kOrbRadius = 5;
constexpr double kPi = 3.14159265358979323846;
// What the scripted player allows itself.
constexpr double kOrbMargin = 3;
constexpr double kTurnRoom = 3;  // pixels kept from a platform's end when turning back under it
constexpr double kFlyerMargin = 4;
constexpr double kFlyerStompReach = 6;
constexpr double kBossSpikeReach = 10 + 2;  // the spikes' reach and a margin
constexpr double kShellBounce = -125 * 0.75;
constexpr double kJawReach = 24;  // the jaws ahead of the head
constexpr double kHitStop = 0.2;  // seconds a broken shell holds the boss still
constexpr double kShellValue = 300;
constexpr double kBossRow = 0.45;  // the height kept in a boss fight, of the way from ceiling to floor
constexpr double kBob = 4;        // a flyer's bob about its row, and its rate
constexpr double kBobRate = 5;
constexpr int kHorizon = 150;   // steps a plan is followed ahead
constexpr int kStayHorizon = 20;  // steps standing still must stay safe to be a plan
constexpr int kSettle = 20;     // steps it must stand safely after landing
constexpr double kFallbackStep = 1.0 / 60;
constexpr double kGoalValue = 1e6;
constexpr double kSpikeCost = 120;
constexpr double kFireCost = 400;
constexpr double kKeepMargin = 30;  // how much better a new plan must be to drop the one followed
constexpr double kNoone = -4;
constexpr double kFlyerPlan = -5;  // a plan steering for a flyer, no platform

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

std::vector<CInstance*> All(int object)
{
    std::vector<CInstance*> found;
    const int n = game::Call(bi::instance_number, nullptr, nullptr, {object}).Int();
    for (int i = 0; i < n; ++i)
        if (CInstance* each = Instance_FindById(game::Call(bi::instance_find, nullptr, nullptr, {object, i}).Int()))
            found.push_back(each);
    return found;
}

CInstance* Live(double id)
{
    if (!game::Call(bi::instance_exists, nullptr, nullptr, {id}).Bool())
        return nullptr;
    return Instance_FindById(int(id));
}

Box BoxOf(CInstance* instance)
{
    return {Real(instance, bv::bbox_left), Real(instance, bv::bbox_top), Real(instance, bv::bbox_right),
            Real(instance, bv::bbox_bottom)};
}

Box Shifted(const Box& box, double dx, double dy)
{
    return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

bool Touches(const Box& box, double cx, double cy, double radius)
{
    const double nx = std::clamp(cx, box.left, box.right);
    const double ny = std::clamp(cy, box.top, box.bottom);
    return (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) <= radius * radius;
}

// The shorter way round the play area from a to b.
double Across(double from, double to)
{
    double d = std::fmod(to - from, kPlayArea);
    if (d > kPlayArea / 2)
        d -= kPlayArea;
    if (d < -kPlayArea / 2)
        d += kPlayArea;
    return d;
}

void ReadLedges(Scene& scene, CInstance* logic)
{
    const double delay = logic != nullptr ? Real(logic, gv::spikeDelay) : 0.35;
    for (const auto& [object, kind] : {std::pair{obj::o_Platform, LedgeKind::kPlain},
                                       std::pair{obj::o_SpikePlatform, LedgeKind::kSpike},
                                       std::pair{obj::o_FirePlatform, LedgeKind::kFire}}) {
        for (CInstance* platform : All(object)) {
            Ledge ledge;
            ledge.id = Real(platform, bv::id);
            ledge.x = Real(platform, bv::x);
            ledge.top = Real(platform, bv::y);
            ledge.width = Real(platform, gv::platformWidth);
            ledge.kind = kind;
            if (kind == LedgeKind::kSpike && game::Get(platform, gv::mTriggered).Bool()) {
                ledge.armedIn = 0;
                if (CInstance* tile = Live(game::Get(platform, gv::mTiles, 0).Real()))
                    if (CInstance* spikes = Live(Real(tile, gv::mSpike)))
                        if (Real(spikes, bv::image_index) <= 0)
                            ledge.armedIn = std::max(0.0, delay - Real(spikes, gv::mElapsed));
            }
            scene.ledges.push_back(ledge);
        }
    }
}

// The boss: its shells break under a stomp; its spikes, jaws and the
// inside of its shells kill. Each rides a part of the chain, whose way
// ahead the forecast gives.
void ReadBoss(Scene& scene)
{
    scene.boss = ForecastBoss(kHorizon + kSettle + 1);
    CInstance* body = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_Boss, 0}).Real());
    if (!scene.boss.Known() || body == nullptr)
        return;
    std::map<int, int> carrier;  // a shell's id: the part carrying it
    const int count = int(scene.boss.parts[0].size());
    for (int i = 0; i < count; ++i) {
        CInstance* part = Live(game::Get(body, gv::mParts, i).Real());
        if (part == nullptr)
            continue;
        const double cx = Real(part, bv::x), cy = Real(part, bv::y);
        scene.bossHazards.push_back({{cx, cy, cx, cy}, i, true});
        const game::Value carried = game::Get(part, gv::mShellTargets);
        const int n = game::Call(bi::array_length_1d, nullptr, nullptr, {carried}).Int();
        for (int k = 0; k < n; ++k)
            carrier[game::Get(part, gv::mShellTargets, k).Int()] = i;
    }
    for (const int shell : {obj::o_BossTopShell, obj::o_BossBottomShell})
        for (CInstance* each : All(shell)) {
            const auto found = carrier.find(int(Real(each, bv::id)));
            scene.stompable.push_back({BoxOf(each), 0, false, found != carrier.end() ? found->second : 0});
        }
    for (CInstance* head : All(obj::o_BossHead))
        scene.bossHazards.push_back({BoxOf(head), 0});
    for (const int object : {obj::o_BossJawL, obj::o_BossJawR})
        for (CInstance* each : All(object))
            scene.bossHazards.push_back({BoxOf(each), 0, false, true});
}

void ReadHazards(Scene& scene)
{
    for (CInstance* enemy : All(obj::o_Enemy)) {
        if (game::Get(enemy, gv::mDead).Bool())
            continue;
        Walker walker;
        walker.box = BoxOf(enemy);
        walker.x = walker.minX = walker.maxX = Real(enemy, bv::x);
        walker.platform = Real(enemy, gv::mPlatform);
        if (CInstance* platform = Live(walker.platform)) {
            const double half = (walker.box.right - walker.box.left) / 2;
            walker.vx = Real(enemy, gv::mDir) * Real(enemy, gv::mSpeed);
            walker.minX = Real(platform, bv::x) + half;
            walker.maxX = Real(platform, bv::x) + Real(platform, gv::platformWidth) - half;
        }
        scene.walkers.push_back(walker);
    }
    for (CInstance* chain : All(obj::o_FireOrbChain)) {
        Chain c;
        c.cx = Real(chain, bv::x);
        c.cy = Real(chain, bv::y);
        c.angle = Real(chain, gv::mAngle);
        c.turn = Real(chain, gv::mRotateDir) * Real(chain, gv::mRotateSpeed);
        c.orbs = game::Call(bi::array_length_1d, nullptr, nullptr, {game::Get(chain, gv::mFireOrbs)}).Int();
        scene.chains.push_back(c);
    }
    for (CInstance* bullet : All(obj::o_Bullet))
        scene.shots.push_back({BoxOf(bullet), Real(bullet, gv::mDir) * Real(bullet, gv::mSpeed)});
    ReadBoss(scene);
    // A plain flyer only bobs on its row, and a stomp on it throws the
    // player up again: where no platform comes, the flyers are the way on.
    for (CInstance* flyer : All(obj::o_BaseFlyEnemy)) {
        if (game::Get(flyer, bv::object_index).Int() == obj::o_FlyEnemy)
            scene.stompable.push_back({BoxOf(flyer), Real(flyer, gv::mElapsed)});
        else
            scene.flyers.push_back(BoxOf(flyer));
    }
}

// ---------------------------------------------------------------------------
// The model: one trial of a plan, step by step, in the frame that scrolls
// with the level (platforms and what rides on them stand still there; the
// spike rows come down by the scroll of each step).

struct Body {
    double x = 0, y = 0, vx = 0, vy = 0;
    int air = 0;
};

struct Trial {
    bool alive = true;
    int stomps = 0;
    int landed = -1;  // the ledge it came to stand on; -1: none
    int steps = 0;
};

class Model {
public:
    Model(const Scene& scene)
        : s_(scene), armedAt_(scene.ledges.size(), -1), walkers_(scene.walkers), stomped_(scene.walkers.size(), false),
          flyerStomped_(scene.stompable.size(), false)
    {
        for (size_t i = 0; i < s_.ledges.size(); ++i)
            if (s_.ledges[i].armedIn >= 0)
                armedAt_[i] = s_.ledges[i].armedIn / Step();
    }

    double Step() const { return s_.dt > 0 ? s_.dt : kFallbackStep; }

    Box BodyAt(double x, double y) const { return Shifted(s_.body, x, y); }
    // The player's hit box, which the boss's shells and spikes must not
    // reach (8 x 10, 4 to 14 px above its feet).
    static Box HitBoxAt(double x, double y) { return {x - 4, y - 14, x + 3, y - 5}; }

    static Box LedgeBox(const Ledge& ledge)
    {
        return {ledge.x, ledge.top, ledge.x + ledge.width - 1, ledge.top + kTileHeight - 1};
    }

    bool Gone(const Ledge& ledge, int n) const { return ledge.top <= Ceiling(n); }
    double Ceiling(int n) const { return s_.ceiling - s_.dY * n; }
    double Floor(int n) const { return s_.floor - s_.dY * n; }

    int LedgeHit(const Box& box, int n) const
    {
        for (size_t i = 0; i < s_.ledges.size(); ++i)
            if (!Gone(s_.ledges[i], n) && Overlap(box, LedgeBox(s_.ledges[i])))
                return int(i);
        return -1;
    }

    // The direction a plan holds: off the platform it stands on (`from`,
    // -1 in the air) the planned way, then for the target, without turning
    // back into the platform's end while still level with it.
    int Direction(const Body& b, double target, int exit, int from) const
    {
        const Ledge* start = from >= 0 ? &s_.ledges[size_t(from)] : nullptr;
        const Box ledge = start != nullptr ? LedgeBox(*start) : Box{};
        if (start != nullptr && exit != 0 && Overlap(BodyAt(b.x, b.y), {ledge.left, b.y - 1, ledge.right, b.y + 1}))
            return exit;
        const double grip = (b.air >= kFloorSteps ? kAirGrip : kGroundGrip) * Step();
        const double drift = b.vx * Step() * (1 - grip) / grip;
        const double miss = Across(b.x, target) - drift;
        const int d = miss > 1 ? 1 : miss < -1 ? -1 : 0;
        // Standing on top of it, it walks along it freely (to the flag).
        const bool onTop = start != nullptr && b.y <= start->top - 0.5;
        if (start != nullptr && !onTop && d != 0 && Overlap(BodyAt(b.x + d * kTurnRoom, b.y), ledge))
            return 0;
        return d;
    }

    // One step of the player's movement holding `d`; answers the ledge it
    // landed on, or -1.
    int Move(Body& b, int d, int n) const
    {
        const double dt = Step();
        const double grip = (b.air >= kFloorSteps ? kAirGrip : kGroundGrip) * dt;
        b.vx = grip * d * s_.topSpeed + (1 - grip) * b.vx;
        b.vy += s_.gravity * dt;
        int landed = -1;
        const int under = LedgeHit(Shifted(s_.feet, b.x, b.y + b.vy * dt), n);
        if (under >= 0 && b.vy > 0) {
            b.y = s_.ledges[size_t(under)].top - 1;
            b.vy = 0;
            landed = under;
        } else if (under >= 0 && b.vy < 0) {
            b.vy = 0;
        }
        if (LedgeHit(BodyAt(b.x + b.vx * dt, b.y), n) >= 0 && b.vx != 0) {
            const double way = b.vx > 0 ? 1 : -1;
            for (int k = 0; k <= 10 && LedgeHit(BodyAt(b.x + way, b.y), n) < 0; ++k)
                b.x += way;
            b.vx = 0;
        }
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        b.air = landed >= 0 ? 0 : b.air + 1;
        if (b.x > s_.centre + kPlayArea / 2)
            b.x -= kPlayArea;
        else if (b.x < s_.centre - kPlayArea / 2)
            b.x += kPlayArea;
        return landed;
    }

    // The walkers take their step (they move before the player's end step).
    void MoveWalkers()
    {
        for (Walker& w : walkers_) {
            const double before = w.x;
            w.x += w.vx * Step();
            if (w.x >= w.maxX) {
                w.x = w.maxX;
                w.vx = -w.vx;
            } else if (w.x <= w.minX) {
                w.x = w.minX;
                w.vx = -w.vx;
            }
            w.box = Shifted(w.box, w.x - before, 0);
        }
    }

    // Whether the body dies at step n; a stomp throws it up instead.
    bool Dies(Body& b, double previousY, int n)
    {
        const Box box = BodyAt(b.x, b.y);
        if (box.top <= Ceiling(n) || box.bottom >= Floor(n))
            return true;
        for (size_t i = 0; i < walkers_.size(); ++i) {
            if (stomped_[i] || !Overlap(box, walkers_[i].box))
                continue;
            // A stomp counts only where the player surely meets the walker.
            if (previousY - walkers_[i].box.top > kStompReach || !Overlap(Shifted(s_.feet, b.x, b.y), walkers_[i].box))
                return true;
            b.y = walkers_[i].box.top;
            b.vy = kBounce;
            stomped_[i] = true;
        }
        for (const Shot& shot : s_.shots)
            if (Overlap(box, Shifted(shot.box, shot.vx * Step() * n, 0)))
                return true;
        for (size_t i = 0; i < s_.stompable.size(); ++i) {
            if (flyerStomped_[i])
                continue;
            const Scene::Flyer& f = s_.stompable[i];
            const double bob =
                f.bobs ? kBob * (std::sin(kBobRate * (f.elapsed + Step() * n)) - std::sin(kBobRate * f.elapsed)) : 0;
            const Point moved = f.part >= 0 ? s_.boss.Moved(f.part, BossStep(n)) : Point{};
            const Box flyer = Shifted(f.box, moved.x, bob + moved.y);
            if (!Overlap(box, flyer))
                continue;
            // A flyer must be met from above; a shell breaks unless it
            // reaches the hit box inside the player's body.
            if (f.bobs && (previousY - flyer.top > kFlyerStompReach || !Overlap(Shifted(s_.feet, b.x, b.y), flyer)))
                return true;
            if (!f.bobs && Overlap(HitBoxAt(b.x, b.y), flyer))
                return true;
            b.y = flyer.top;
            b.vy = (f.bobs ? kBounce : kShellBounce) * s_.bounce;
            flyerStomped_[i] = true;
            ++stomps_;
            if (!f.bobs) {
                ++shells_;
                // A shell's blast holds the boss still a moment.
                frozenAt_ = BossStep(n);
                freezeEnd_ = n + int(std::ceil(kHitStop / Step()));
                lag_ = freezeEnd_ - frozenAt_;
            }
        }
        const Box hit = HitBoxAt(b.x, b.y);
        for (const Scene::Moving& m : s_.bossHazards) {
            const Box at = BossPartAt(m, BossStep(n));
            if (m.spike ? Touches(hit, at.left, at.top, kBossSpikeReach) : Overlap(box, at))
                return true;
        }
        for (const Box& flyer : s_.flyers)
            if (Overlap(box, {flyer.left - kFlyerMargin, flyer.top - kFlyerMargin, flyer.right + kFlyerMargin,
                              flyer.bottom + kFlyerMargin}))
                return true;
        for (const Chain& c : s_.chains) {
            const double angle = (c.angle + c.turn * Step() * n) * kPi / 180;
            for (int i = 1; i < c.orbs; ++i) {
                const double length = kOrbSpacing * (i + 1);
                if (Touches(box, c.cx + length * std::cos(angle), c.cy - length * std::sin(angle),
                            kOrbRadius + kOrbMargin))
                    return true;
            }
        }
        for (size_t i = 0; i < s_.ledges.size(); ++i) {
            const Ledge& l = s_.ledges[i];
            if (l.kind != LedgeKind::kSpike || armedAt_[i] < 0 || n < armedAt_[i] || Gone(l, n))
                continue;
            if (Overlap(box, {l.x, l.top - kSpikeHeight, l.x + l.width - 1, l.top - 1}))
                return true;
        }
        return false;
    }

    // The step of the boss's forecast that step n of the trial meets: the
    // boss stands still while a broken shell's blast lasts.
    int BossStep(int n) const { return n < freezeEnd_ ? frozenAt_ : n - lag_; }

    // Where a part of the boss will be at step n; the jaws turn about the
    // head with the way it faces.
    Box BossPartAt(const Scene::Moving& m, int n) const
    {
        Point moved = s_.boss.Moved(m.part, n);
        if (m.jaw) {
            const double was = s_.boss.HeadingAt(0) * kPi / 180, now = s_.boss.HeadingAt(n) * kPi / 180;
            moved.x += kJawReach * (std::cos(now) - std::cos(was));
            moved.y -= kJawReach * (std::sin(now) - std::sin(was));
        }
        return Shifted(m.box, moved.x, moved.y);
    }

    // Whether a body run off the ledge has dropped clear of it, so that
    // turning back cannot run into the ledge's end.
    bool Below(double y, const Ledge& ledge) const { return y + s_.body.top > ledge.top + kTileHeight; }

    bool Guarded(double ledge) const
    {
        for (size_t i = 0; i < walkers_.size(); ++i)
            if (!stomped_[i] && walkers_[i].platform == ledge)
                return true;
        return false;
    }

    Trial Run(double target, int exit, int start, double flagX, int horizon)
    {
        Body b{s_.x, s_.y, s_.vx, s_.vy, s_.airCount};
        int from = start;
        Trial trial;
        int landedAt = 0;
        for (int n = 1; n <= horizon + kSettle; ++n) {
            trial.steps = n;
            MoveWalkers();
            int d = Direction(b, target, exit, from);
            if (trial.landed >= 0)
                d = s_.ledges[size_t(trial.landed)].goal ? Direction(b, flagX, 0, -1) : 0;
            const double previousY = b.y;
            const int landed = Move(b, d, n);
            if (from >= 0 && Below(b.y, s_.ledges[size_t(from)]))
                from = -1;
            if (landed >= 0 && landed != start && trial.landed < 0) {
                // A walker left on that platform comes for the player sooner
                // or later: only a platform without one is a place to stand.
                if (Guarded(s_.ledges[size_t(landed)].id)) {
                    trial.alive = false;
                    return trial;
                }
                trial.landed = landed;
                landedAt = n;
            }
            if (landed >= 0 && s_.ledges[size_t(landed)].kind == LedgeKind::kSpike && armedAt_[size_t(landed)] < 0)
                armedAt_[size_t(landed)] = n + 0.35 / Step();
            if (Dies(b, previousY, n)) {
                trial.alive = false;
                return trial;
            }
            if (trial.landed >= 0 && n - landedAt >= kSettle)
                return trial;
            if (trial.landed < 0 && n >= horizon)
                return trial;
        }
        return trial;
    }

private:
    const Scene& s_;
    std::vector<double> armedAt_;
    std::vector<Walker> walkers_;
    std::vector<bool> stomped_;
    std::vector<bool> flyerStomped_;
    int frozenAt_ = 0, freezeEnd_ = 0, lag_ = 0;

public:
    int stomps_ = 0;
    int shells_ = 0;  // the boss's shells broken
};

double Value(const Scene& scene, const Ledge& ledge)
{
    if (ledge.goal)
        return kGoalValue;
    // Against the boss there is no way down to make: the low rows are
    // where its side charges sweep, the high ones where the ceiling comes.
    const double height = scene.boss.Known()
                              ? -std::fabs(ledge.top - (scene.ceiling + (scene.floor - scene.ceiling) * kBossRow))
                              : ledge.top;
    return height - (ledge.kind == LedgeKind::kSpike ? kSpikeCost : 0) -
           (ledge.kind == LedgeKind::kFire ? kFireCost : 0);
}

// The ledge the player stands on, or -1 in the air.
int Standing(const Scene& s)
{
    const Box body = Shifted(s.body, s.x, s.y);
    for (size_t i = 0; i < s.ledges.size(); ++i) {
        const Ledge& l = s.ledges[i];
        if (std::fabs(l.top - 1 - s.y) < 1.5 && s.vy >= 0 && body.right >= l.x && body.left <= l.x + l.width - 1)
            return int(i);
    }
    return -1;
}

}  // namespace

Scene Look()
{
    Scene scene;
    CInstance* player = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_Player, 0}).Real());
    if (player == nullptr || Real(player, gv::mState) == 3)
        return scene;
    scene.playing = true;
    scene.centre = game::Run(kwl_Script___view_get, nullptr, nullptr, {2, 0}).Real() / 2;
    if (CInstance* top = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_SpikeDown, 0}).Real()))
        scene.ceiling = Real(top, bv::bbox_bottom);
    scene.floor = 1e9;
    if (CInstance* bottom = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_SpikeUp, 0}).Real()))
        scene.floor = Real(bottom, bv::bbox_top);
    scene.dt = game::Global(gv::dt).Real();
    CInstance* logic = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_GameLogic, 0}).Real());
    if (logic != nullptr)
        scene.dY = Real(logic, gv::dY);
    scene.x = Real(player, bv::x);
    scene.y = Real(player, bv::y);
    scene.vx = Real(player, gv::mCurrSpeedX);
    scene.vy = Real(player, gv::mCurrSpeedY);
    scene.gravity = Real(player, gv::mGravity);
    scene.topSpeed = Real(player, gv::mMaxSpeed) + Real(player, gv::mAdditionalSpeed);
    scene.airCount = int(Real(player, gv::mInAirCount));
    // The box flips with the way the player faces: the model takes what
    // either facing covers as its body, and what both cover as the part
    // sure to land.
    const Box box = Shifted(BoxOf(player), -scene.x, -scene.y);
    scene.body = {std::min(box.left, -box.right), box.top, std::max(box.right, -box.left), box.bottom};
    scene.feet = {std::max(box.left, -box.right), box.top, std::min(box.right, -box.left), box.bottom};
    ReadLedges(scene, logic);
    ReadHazards(scene);
    if (CInstance* flag = Live(game::Call(bi::instance_find, nullptr, nullptr, {obj::o_Flag, 0}).Real())) {
        scene.flag = true;
        scene.flagX = Real(flag, bv::x);
        const double goal = Real(flag, gv::mPlatformRef);
        for (Ledge& ledge : scene.ledges)
            ledge.goal = ledge.goal || ledge.id == goal;
    }
    return scene;
}

int LevelPlayer::Start(const Scene& scene)
{
    const int standing = Standing(scene);
    if (standing >= 0) {
        ledge_ = scene.ledges[size_t(standing)].id;
        return standing;
    }
    // Run off the edge, it still holds the way it left by until it has
    // dropped clear below the platform, as the plans it tries do: turning
    // back while level with the platform would run into the platform's end.
    for (size_t i = 0; i < scene.ledges.size(); ++i)
        if (scene.ledges[i].id == ledge_ && !Model(scene).Below(scene.y, scene.ledges[i]))
            return int(i);
    ledge_ = kNoone;
    return -1;
}

int LevelPlayer::Act(const Scene& scene, const Plan& plan, int start) const
{
    Model model(scene);
    const Body b{scene.x, scene.y, scene.vx, scene.vy, scene.airCount};
    return model.Direction(b, plan.target, plan.exit, start);
}

int LevelPlayer::Choose(const Scene& scene)
{
    if (!scene.playing)
        return 0;
    const int start = Start(scene);
    // On the goal's platform nothing is left to plan: walk to the flag.
    if (start >= 0 && Standing(scene) == start && scene.ledges[size_t(start)].goal) {
        plan_ = {kNoone, scene.flagX, 0};
        planned_ = true;
        from_ = scene.ledges[size_t(start)].id;
        return Act(scene, plan_, start);
    }
    struct Scored {
        Plan plan;
        double score;
    };
    auto score = [&](const Plan& plan) {
        Model model(scene);
        const Trial trial =
            model.Run(plan.target, plan.exit, start, scene.flagX, plan.ledge == kNoone ? kStayHorizon : kHorizon);
        if (!trial.alive)
            return -1e9 + trial.steps;
        // Each shell of the boss broken is worth a long way down.
        const double broken = kShellValue * model.shells_;
        if (trial.landed >= 0)
            return Value(scene, scene.ledges[size_t(trial.landed)]) - 0.05 * trial.steps + broken;
        // Still where it stood when the plan ran out, or still in the air,
        // kept up by the flyers it bounced off.
        return (start >= 0 ? Value(scene, scene.ledges[size_t(start)]) - 1 : -1e5 + 50.0 * model.stomps_) + broken;
    };

    const std::vector<int> exits = start >= 0 ? std::vector<int>{-1, 1} : std::vector<int>{0};
    std::vector<Plan> plans;
    if (start >= 0 && Standing(scene) == start) {
        const Ledge& here = scene.ledges[size_t(start)];
        plans.push_back({kNoone, here.goal ? scene.flagX : here.x + here.width / 2, 0});
    }
    for (const Scene::Flyer& f : scene.stompable) {
        // A shell is met where it will be, a while ahead, not where it is.
        for (const int ahead : f.part >= 0 ? std::vector<int>{0, 15, 30, 45, 60, 90, 120} : std::vector<int>{0}) {
            const Point moved = f.part >= 0 ? scene.boss.Moved(f.part, ahead) : Point{};
            if (f.box.top + moved.y <= scene.y + 2)
                continue;
            for (const int exit : exits)
                plans.push_back({kFlyerPlan, (f.box.left + f.box.right) / 2 + moved.x, exit});
        }
    }
    for (const Ledge& l : scene.ledges) {
        if (l.top <= scene.y + 2)
            continue;
        std::vector<double> targets;
        if (l.goal)
            targets.push_back(scene.flagX);
        for (int k = 0; k < 5; ++k)
            targets.push_back(l.x + 6 + (l.width - 12) * k / 4);
        for (const double target : targets)
            for (const int exit : exits)
                plans.push_back({l.id, target, exit});
    }

    // Once on its way off a platform it keeps to the side it chose: plans
    // off either side that score alike would have it turn on the edge.
    const bool leaving = planned_ && plan_.exit != 0 && start >= 0 && scene.ledges[size_t(start)].id == from_;
    Scored best{{}, -1e18};
    Scored bestThatWay{{}, -1e18};
    for (const Plan& plan : plans) {
        const double value = score(plan);
        if (value > best.score)
            best = {plan, value};
        if (leaving && plan.exit == plan_.exit && value > bestThatWay.score)
            bestThatWay = {plan, value};
    }
    if (leaving && bestThatWay.score > -1e8)
        best = bestThatWay;
    if (planned_) {
        // Keep to the plan followed while it still works about as well: a
        // player switching plans every frame dithers on its platform.
        const bool exists = std::any_of(scene.ledges.begin(), scene.ledges.end(),
                                        [&](const Ledge& l) { return l.id == plan_.ledge; });
        const Plan kept{plan_.ledge, plan_.target, start >= 0 ? plan_.exit : 0};
        if (exists && plan_.ledge != kNoone) {
            const double value = score(kept);
            if (value > -1e8 && value >= best.score - kKeepMargin)
                best = {kept, value};
        }
    }
    plan_ = best.plan;
    from_ = start >= 0 ? scene.ledges[size_t(start)].id : kNoone;
    planned_ = true;
    return Act(scene, plan_, start);
}

}  // namespace level_player
