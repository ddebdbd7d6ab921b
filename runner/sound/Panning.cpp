/*
 * Turns a source's position, direction and velocities into one gain per output slot plus a pitch
 * ratio, using the listener's orientation, the OpenAL distance models, the source's cone and a
 * Doppler shift. The direction picks a row of a 512-row panning table that ALCdevice_SetupPanning
 * builds for each device format. Each row spreads constant-power gain between the two speakers on
 * either side of that angle. Speaker angles come from fixed layouts and can be moved by a "layout"
 * setting, after which the speakers are re-sorted by angle. The table is built in that pan order,
 * and channelMap is then rewritten to the output order that ALu_ComputeSourceGains reads.
 */
#include "runner/sound/Panning.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/device/ALCDevice.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr double kPiDouble = 3.14159265358979323846;

float Dot(const ALvector& a, const ALvector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

ALvector Cross(const ALvector& a, const ALvector& b)
{
    return ALvector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const ALvector& v)
{
    return std::sqrt(Dot(v, v));
}

// A zero vector stays zero.
ALvector Normalised(const ALvector& v)
{
    const float length = Length(v);
    if (!(length > 0.0f)) return ALvector{};
    return ALvector{v.x / length, v.y / length, v.z / length};
}

ALvector Subtract(const ALvector& a, const ALvector& b)
{
    return ALvector{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Listener space: x to the right, y up, z backwards.
struct ListenerBasis {
    ALvector right, up, at;

    // right is at × up; if at and up are parallel, right is zero and sideways positions vanish.
    explicit ListenerBasis(const ALCcontext* context)
    {
        at = Normalised(context->listenerAt);
        up = Normalised(context->listenerUp);
        right = Normalised(Cross(at, up));
    }

    ALvector Transform(const ALvector& v) const { return ALvector{Dot(right, v), Dot(up, v), -Dot(at, v)}; }
};

float Clamp(float d, float low, float high)
{
    return std::fmin(std::fmax(d, low), high);
}

// ref / (ref + rolloff × (d − ref)); for example, ref 1, rolloff 1 and d 4 give 0.25. A
// non-positive reference or denominator gives 1.
float InverseDistance(float d, float ref, float rolloff)
{
    const float t = ref + rolloff * (d - ref);
    return ref > 0.0f && t > 0.0f ? ref / t : 1.0f;
}

// Falls linearly from 1 at ref to 1 − rolloff at max, with distances past max counting as max; for
// example, ref 1, max 11, rolloff 1 and d 6 give 0.5. Equal ref and max give 1 instead of dividing
// by zero.
float LinearDistance(float d, float ref, float max, float rolloff)
{
    if (max == ref) return 1.0f;
    d = std::fmin(d, max);
    return 1.0f - rolloff * (d - ref) / (max - ref);
}

// (d / ref) to the power −rolloff; for example, ref 1, rolloff 2 and d 4 give 0.0625. A zero
// distance or reference gives 1.
float ExponentDistance(float d, float ref, float rolloff)
{
    return d > 0.0f && ref > 0.0f ? std::pow(d / ref, -rolloff) : 1.0f;
}

// The clamped models first pin the distance into [ref, max] and give 1 when max is below ref. Any
// other model value gives 1, that is, no attenuation.
float Attenuation(const SourceEntry* source, float distance)
{
    const float ref = source->referenceDistance;
    const float max = source->maxDistance;
    const float rolloff = source->rolloffFactor;
    switch (source->distanceModel) {
    case AL_INVERSE_DISTANCE: return InverseDistance(distance, ref, rolloff);
    case AL_INVERSE_DISTANCE_CLAMPED:
        return max < ref ? 1.0f : InverseDistance(Clamp(distance, ref, max), ref, rolloff);
    case AL_LINEAR_DISTANCE: return LinearDistance(distance, ref, max, rolloff);
    case AL_LINEAR_DISTANCE_CLAMPED:
        return max < ref ? 1.0f : LinearDistance(Clamp(distance, ref, max), ref, max, rolloff);
    case AL_EXPONENT_DISTANCE: return ExponentDistance(distance, ref, rolloff);
    case AL_EXPONENT_DISTANCE_CLAMPED:
        return max < ref ? 1.0f : ExponentDistance(Clamp(distance, ref, max), ref, rolloff);
    default: return 1.0f;
    }
}

// Uses the angle in degrees between the source's facing and the way to the listener. Inside the
// inner angle the gain is 1, beyond the outer angle it is coneOuterGain, and between them it moves
// linearly; for example, inner 30, outer 90, outer gain 0.2 and angle 60 give 0.6. A zero
// direction gives a cosine of 0, so an angle of 90.
float ConeGain(const SourceEntry* source, const ALvector& toListener, const ALvector& direction)
{
    // Rounding can push the dot product of unit vectors just past 1.
    const float cosine = Clamp(Dot(toListener, direction), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * (180.0f / kPi);
    const float inner = source->coneInnerAngle;
    const float outer = source->coneOuterAngle;
    if (angle >= inner && angle <= outer) {
        if (outer == inner) return 1.0f;  // a cone edge of no width: the inside value
        return 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    }
    return angle > outer ? source->coneOuterGain : 1.0f;
}

// Both velocities are taken along the unit vector from source to listener and held just inside
// soundSpeed / factor, which keeps the divisor positive for a positive factor. For example, speed
// 343, factors of 1, a source closing at 34.3 and a still listener give 343 / 308.7, about 1.11. A
// factor of 0 turns the shift off.
float DopplerRatio(const SourceEntry* source, const ALCcontext* context, const ALvector& toListener,
                   const ALvector& sourceVelocity, const ALvector& listenerVelocity)
{
    const float factor = source->dopplerFactor * context->dopplerFactor;
    const float soundSpeed = context->speedOfSound * context->dopplerVelocity;
    if (factor == 0.0f) return 1.0f;
    const float limit = soundSpeed / factor;
    auto clampSpeed = [limit](float v) {
        if (v >= limit) return limit - 1.0f;
        if (v <= -limit) return 1.0f - limit;
        return v;
    };
    const float sourceSpeed = clampSpeed(Dot(toListener, sourceVelocity));
    const float listenerSpeed = clampSpeed(Dot(toListener, listenerVelocity));
    return (soundSpeed - factor * listenerSpeed) / (soundSpeed - factor * sourceSpeed);
}

// Maps a direction to 0..511: 0 front, 128 right, 256 back, 384 left, placed within each quarter
// by the share of |right| in |right| + |forward|. For example, right 1 and forward 1 give 64,
// forward −1 gives 192, and right −1 with forward 1 gives 448. No direction gives 0, and 512 folds
// to 0.
int PanIndex(float right, float forward)
{
    const float sum = std::fabs(right) + std::fabs(forward);
    int index = sum > 0.0f ? static_cast<int>(128.0f * std::fabs(right) / sum + 0.5f) : 0;
    if (forward < 0.0f) index = 256 - index;
    if (right < 0.0f) index = 512 - index;
    return index % 512;
}

struct Speaker {
    int channel;
    int degrees;
};

// Speakers of each device format in pan order; `panned` of them pan, the
// rest (the LFE) only receive the unpanned gain.
struct SpeakerLayout {
    ALenum formats[3];
    int panned;
    int channelCount;
    // Whether the stereodup setting applies to this format.
    bool readsStereoDup;
    Speaker speakers[8];
    int outputOrder[8];  // -1 at the end: the pan order is the output order
};

// Speakers are listed by ascending angle, the order FillPanningRow needs. Degrees are measured
// from the front and are positive to the right, matching ALu_PanIndexToAngle.
const SpeakerLayout kLayouts[] = {
    {{AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_MONO_FLOAT32}, 1, 1, false,
     {{ALChannel_FrontCenter, 0}},
     {-1}},
    {{AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, AL_FORMAT_STEREO_FLOAT32}, 2, 2, false,
     {{ALChannel_FrontLeft, -90}, {ALChannel_FrontRight, 90}},
     {-1}},
    {{AL_FORMAT_QUAD8, AL_FORMAT_QUAD16, AL_FORMAT_QUAD32}, 4, 4, true,
     {{ALChannel_BackLeft, -135}, {ALChannel_FrontLeft, -45}, {ALChannel_FrontRight, 45}, {ALChannel_BackRight, 135}},
     {-1}},
    {{AL_FORMAT_51CHN8, AL_FORMAT_51CHN16, AL_FORMAT_51CHN32}, 5, 6, true,
     {{ALChannel_BackLeft, -110}, {ALChannel_FrontLeft, -30}, {ALChannel_FrontCenter, 0}, {ALChannel_FrontRight, 30},
      {ALChannel_BackRight, 110}, {ALChannel_LFE, 0}},
     {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_BackLeft,
      ALChannel_BackRight}},
    {{AL_FORMAT_61CHN8, AL_FORMAT_61CHN16, AL_FORMAT_61CHN32}, 6, 7, true,
     {{ALChannel_SideLeft, -90}, {ALChannel_FrontLeft, -30}, {ALChannel_FrontCenter, 0}, {ALChannel_FrontRight, 30},
      {ALChannel_SideRight, 90}, {ALChannel_BackCenter, 180}, {ALChannel_LFE, 0}},
     {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_SideLeft,
      ALChannel_SideRight, ALChannel_BackCenter}},
    {{AL_FORMAT_71CHN8, AL_FORMAT_71CHN16, AL_FORMAT_71CHN32}, 7, 8, true,
     {{ALChannel_BackLeft, -150}, {ALChannel_SideLeft, -90}, {ALChannel_FrontLeft, -30}, {ALChannel_FrontCenter, 0},
      {ALChannel_FrontRight, 30}, {ALChannel_SideRight, 90}, {ALChannel_BackRight, 150}, {ALChannel_LFE, 0}},
     {ALChannel_FrontLeft, ALChannel_FrontRight, ALChannel_FrontCenter, ALChannel_LFE, ALChannel_SideLeft,
      ALChannel_SideRight, ALChannel_BackLeft, ALChannel_BackRight}},
};

// Null for a format that no layout lists, which leaves the device unpanned.
const SpeakerLayout* FindLayout(ALenum format)
{
    for (const SpeakerLayout& layout : kLayouts) {
        for (ALenum known : layout.formats) {
            if (known == format) return &layout;
        }
    }
    return nullptr;
}

float Radians(long degrees)
{
    return static_cast<float>(degrees) * (kPi / 180.0f);
}

struct SpeakerName {
    const char* shortName;
    const char* longName;
    int channel;
};

constexpr SpeakerName kSpeakerNames[] = {
    {"fl", "front-left", ALChannel_FrontLeft},   {"fr", "front-right", ALChannel_FrontRight},
    {"fc", "front-center", ALChannel_FrontCenter}, {"bl", "back-left", ALChannel_BackLeft},
    {"br", "back-right", ALChannel_BackRight},   {"bc", "back-center", ALChannel_BackCenter},
    {"sl", "side-left", ALChannel_SideLeft},     {"sr", "side-right", ALChannel_SideRight},
};

// Matches either name exactly, case included. The LFE has no name, so a layout text cannot move
// it.
int FindSpeakerChannel(const char* name)
{
    for (const SpeakerName& entry : kSpeakerNames) {
        if (std::strcmp(name, entry.shortName) == 0 || std::strcmp(name, entry.longName) == 0) return entry.channel;
    }
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Handles one "name=degrees" item in place. An item with no '=', or with nothing before it, is
// ignored silently, as is a known speaker that this layout lacks; an unknown name or an angle
// outside ±180 is reported. A value with no digits reads as 0. For example, "fr = 60" sets the
// front-right angle to about 1.047 rad.
void ApplyLayoutEntry(char* entry, const char* key, float* angles, const int* channels, int count)
{
    char* equals = std::strchr(entry, '=');
    if (equals == nullptr || equals == entry) return;
    char* nameEnd = equals;
    while (nameEnd > entry && IsBlank(nameEnd[-1])) --nameEnd;
    *nameEnd = '\0';
    const int channel = FindSpeakerChannel(entry);
    if (channel < 0) {
        MainConsole->Output("Unknown speaker for %s: \"%s\"\n", key, entry);
        return;
    }
    const char* value = equals + 1;
    while (IsBlank(*value)) ++value;
    const long degrees = std::strtol(value, nullptr, 10);
    if (degrees < -180 || degrees > 180) {
        MainConsole->Output("Invalid angle for speaker \"%s\": %ld\n", entry, degrees);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (channels[i] == channel) {
            angles[i] = Radians(degrees);
            return;
        }
    }
}

// Selection sort by angle that moves each channel with its angle, so an edited layout is back in
// the ascending order FillPanningRow searches.
void SortSpeakers(float* angles, int* channels, int count)
{
    for (int i = 0; i < count; ++i) {
        int smallest = i;
        for (int j = i + 1; j < count; ++j) {
            if (angles[j] < angles[smallest]) smallest = j;
        }
        const float angle = angles[i];
        angles[i] = angles[smallest];
        angles[smallest] = angle;
        const int channel = channels[i];
        channels[i] = channels[smallest];
        channels[smallest] = channel;
    }
}

// Divides the whole matrix by its largest column sum when that sum exceeds 1, so no column sums
// above 1; for example, a largest sum of 2 halves every entry.
void ScaleMatrix(ALCdevice_struct* device)
{
    float largest = 1.0f;
    for (int column = 0; column < 9; ++column) {
        float sum = 0.0f;
        for (int row = 0; row < 9; ++row) sum += device->channelMatrix[row][column];
        if (sum > largest) largest = sum;
    }
    for (auto& row : device->channelMatrix) {
        for (float& value : row) value /= largest;
    }
}

// Finds the two neighbouring speakers around theta and gives them the cosine and sine of theta's
// place between them, mapped to 0..π/2, so their squared gains sum to 1. For example, stereo at
// −90° and 90° with theta 0 gives 0.707 to each.
void FillPanningRow(float* row, float theta, const float* angles, const int* channels, int panned)
{
    for (int s = 0; s + 1 < panned; ++s) {
        if (angles[s] <= theta && theta < angles[s + 1]) {
            const float alpha = (kPi / 2.0f) * (theta - angles[s]) / (angles[s + 1] - angles[s]);
            row[channels[s]] = static_cast<float>(std::cos(static_cast<double>(alpha)));
            row[channels[s + 1]] = static_cast<float>(std::sin(static_cast<double>(alpha)));
            return;
        }
    }
    // Between the last speaker and the first, across the back.
    if (theta < angles[0]) theta += 2.0f * kPi;
    // For example, quad with back speakers at ±135° and theta −180°, shifted to 180°, gives alpha
    // π/4, so back left and back right get equal gain.
    const float alpha = (kPi / 2.0f) * (theta - angles[panned - 1]) / (2.0f * kPi + angles[0] - angles[panned - 1]);
    row[channels[panned - 1]] = static_cast<float>(std::cos(static_cast<double>(alpha)));
    row[channels[0]] = static_cast<float>(std::sin(static_cast<double>(alpha)));
}

// A position or velocity that is not a number (a script's 0/0) must neither
// reach the speakers nor freeze the source's step.
void DropNonFiniteValues(float out[10])
{
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(out[i])) out[i] = 0.0f;
    }
    if (!std::isfinite(out[9]) || !(out[9] > 0.0f)) out[9] = 1.0f;
}

}  // namespace

// out[0..8] receive the slot gains and out[9] the pitch ratio. The gain is cone × distance × the
// caller's gain, limited to maxGain, then raised to minGain, then scaled by the listener gain.
void ALu_ComputeSourceGains(const SourceEntry* source, const ALCcontext* context,
                            const ALCdevice_struct* device, float gain, float out[10])
{
    ALvector position = source->position;
    ALvector direction = source->direction;
    ALvector sourceVelocity = source->velocity;
    ALvector listenerVelocity;
    // A non-relative source is moved into listener space; a relative one is taken as already
    // there.
    if (!source->relative) {
        const ListenerBasis basis(context);
        position = basis.Transform(Subtract(source->position, context->listenerPosition));
        direction = basis.Transform(direction);
        sourceVelocity = basis.Transform(sourceVelocity);
        listenerVelocity = basis.Transform(context->listenerVelocity);
    }
    const float distance = Length(position);
    const ALvector toListener = Normalised(ALvector{-position.x, -position.y, -position.z});
    direction = Normalised(direction);

    float g = ConeGain(source, toListener, direction) * Attenuation(source, distance) * gain;
    g = std::fmin(g, source->maxGain);
    g = std::fmax(g, source->minGain);
    g *= context->listenerGain;

    for (int i = 0; i < 10; ++i) out[i] = 0.0f;
    // At most 9 slots are written, the entries before the pitch.
    const int slots = device->channelCount < 9 ? device->channelCount : 9;
    // A direct source gets the same gain in every slot and no Doppler shift.
    if (source->direct) {
        for (int i = 0; i < slots; ++i) out[i] = g;
        out[9] = 1.0f;
        return;
    }
    out[9] = DopplerRatio(source, context, toListener, sourceVelocity, listenerVelocity);

    // Dividing by at least the reference distance makes the (right, forward) length fall below 1
    // for sources nearer than ref or lying above or below. That shortfall is mixed in as even
    // ambient gain; height itself is not panned.
    const float scale = std::fmax(distance, source->referenceDistance);
    float right = position.x;
    float forward = -position.z;
    if (scale > 0.0f) {
        right = position.x / scale;
        forward = -(position.z / scale);
    }
    const int index = PanIndex(right, forward);
    const float directGain = std::sqrt(right * right + forward * forward);
    // Example for stereo: ambient is 0.707, and a source 0.5 to the right with ref 1 gives
    // directGain 0.5, so front right gets 0.5 + 0.354 and front left 0.354, each times g.
    const float ambient = 1.0f / std::sqrt(static_cast<float>(device->channelCount));
    for (int i = 0; i < slots; ++i) {
        const int channel = device->channelMap[i];
        // The LFE slot takes the unpanned gain.
        if (channel == ALChannel_LFE)
            out[i] = g;
        else
            out[i] = (device->panningTable[index][channel] * directGain + ambient * (1.0f - directGain)) * g;
    }
    DropNonFiniteValues(out);
}

// Inverts PanIndex within each quarter, giving radians in [−π, π) with 0 at the front and positive
// to the right. For example, 64 gives π/4, 192 gives 3π/4, 256 gives −π and 448 gives −π/4.
float ALu_PanIndexToAngle(int p)
{
    const float x = static_cast<float>(p);
    if (p < 128) return std::atan(x / (128.0f - x));
    if (p < 256) return std::atan((x - 128.0f) / (256.0f - x)) + kPi / 2.0f;
    if (p < 384) return std::atan((x - 256.0f) / (384.0f - x)) - kPi;
    return std::atan((x - 384.0f) / (512.0f - x)) - kPi / 2.0f;
}

// Splits a copy of the text, cut to 255 characters, at commas and applies each item, then re-sorts
// the speakers even when nothing changed. For example, "fl=-60, fr=60" moves a stereo pair inward.
void ALCdevice_ApplyLayout(const char* layout, const char* key, float* angles, int* channels, int count)
{
    if (layout == nullptr || layout[0] == '\0') return;
    char text[256];
    std::strncpy(text, layout, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    // Blanks and extra commas are skipped after a comma only: blanks at the
    // very start belong to the first name, which then matches no speaker.
    char* entry = text;
    while (*entry != '\0') {
        char* end = std::strchr(entry, ',');
        if (end != nullptr) *end = '\0';
        ApplyLayoutEntry(entry, key, angles, channels, count);
        if (end == nullptr) break;
        entry = end + 1;
        while (IsBlank(*entry) || *entry == ',') ++entry;
    }
    SortSpeakers(angles, channels, count);
}

// An unset key reads as empty and changes nothing.
void ALCdevice_ParseLayout(const char* key, float* angles, int* channels, int count)
{
    ALCdevice_ApplyLayout(AudioConfig_GetString(nullptr, key, ""), key, angles, channels, count);
}

// Resets the channel matrix to identity and clears the panning table. A format with no layout
// stops there, leaving channelMap and channelCount as they were. Otherwise it loads the layout's
// angles and channels in pan order, applies the layout setting, fills all 512 rows and finally
// rewrites channelMap to output order for the 5.1 and wider layouts.
void ALCdevice_SetupPanning(ALCdevice_struct* device)
{
    std::memset(device->channelMatrix, 0, sizeof device->channelMatrix);
    for (int i = 0; i < 9; ++i) device->channelMatrix[i][i] = 1.0f;
    std::memset(device->panningTable, 0, sizeof device->panningTable);

    const SpeakerLayout* layout = FindLayout(device->format);
    if (layout == nullptr) return;

    float angles[8];
    for (int i = 0; i < layout->channelCount; ++i) {
        angles[i] = Radians(layout->speakers[i].degrees);
        device->channelMap[i] = layout->speakers[i].channel;
    }
    device->channelCount = layout->channelCount;
    // The stereodup setting counts only for layouts of four speakers or more.
    device->duplicateStereo = layout->readsStereoDup && AudioConfig_GetInt(nullptr, "stereodup", 0) != 0;
    // The LFE entry does not pan, so a layout text only re-sorts the speakers
    // that do; the LFE keeps its place after them.
    if (layout->panned > 1) ALCdevice_ParseLayout("layout", angles, device->channelMap, layout->panned);
    if (AudioConfig_GetInt(nullptr, "scalemix", 0) != 0) ScaleMatrix(device);

    for (int p = 0; p < 512; ++p) {
        float* row = device->panningTable[p];
        // Mono has nothing to pan between, so every direction goes to its one speaker.
        if (layout->panned == 1)
            row[device->channelMap[0]] = 1.0f;
        else
            FillPanningRow(row, ALu_PanIndexToAngle(p), angles, device->channelMap, layout->panned);
    }
    // The rows are keyed by channel, so reordering channelMap after filling them leaves the table
    // valid.
    if (layout->outputOrder[0] >= 0) {
        for (int i = 0; i < layout->channelCount; ++i) device->channelMap[i] = layout->outputOrder[i];
    }
}
