/*
 * Defines the scalar types and the enum constants shared by every call of the sound layer: error
 * codes, source and buffer parameters, source states and types, distance models, sample formats
 * and device-level queries.
 */
#pragma once
// The enum values of the sound layer's calls. They keep the published values
// of the OpenAL 1.1 headers (and of the extensions the layer understands), so
// that code written against that interface reads the same here.

#include <cstdint>

typedef int32_t ALint;
typedef uint32_t ALuint;
typedef int32_t ALenum;
typedef float ALfloat;
typedef int32_t ALsizei;
// One byte wide; the calls that answer a truth value put 1 or 0 in it.
typedef uint8_t ALboolean;

// Error codes, as `alGetError` hands them out.
constexpr ALenum AL_NO_ERROR = 0;
// The calls use AL_INVALID_NAME for a name no record has, AL_INVALID_ENUM for a parameter or
// format the call does not know, and AL_INVALID_VALUE for an out-of-range value or a missing
// destination.
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;

// `alDistanceModel` accepts this value next to the six distance models.
constexpr ALint AL_NONE = 0;

// Source parameters.
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
// Through the integer getter this answers 1 or 0 for whether a buffer is current, not the buffer's
// name.
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
// The layer's own source parameters.
constexpr ALenum AL_SOURCE_DOPPLER_FACTOR = 0xC000;
// Set per source through `alSourcei`, where it is stored without a range check; the same value
// also sits just below the distance models, outside the range `alDistanceModel` accepts.
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
// Any non-zero integer turns the source's direct flag on.
constexpr ALenum AL_SOURCE_DIRECT = 0xE000;

// Source states and types.
constexpr ALint AL_INITIAL = 0x1011;
constexpr ALint AL_PLAYING = 0x1012;
constexpr ALint AL_PAUSED = 0x1013;
constexpr ALint AL_STOPPED = 0x1014;
// The source type every new source starts with.
constexpr ALint AL_UNDETERMINED = 0x1030;

// Buffer queries.
constexpr ALenum AL_FREQUENCY = 0x2001;
constexpr ALenum AL_BITS = 0x2002;
constexpr ALenum AL_CHANNELS = 0x2003;
constexpr ALenum AL_SIZE = 0x2004;

// Distance models.
constexpr ALint AL_INVERSE_DISTANCE = 0xD001;
constexpr ALint AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALint AL_LINEAR_DISTANCE = 0xD003;
constexpr ALint AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALint AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALint AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// Sample formats.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
// The quad and multichannel formats have layouts in ALFormat, but `alBufferData` refuses them with
// AL_INVALID_ENUM.
constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;
constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
// The float and double formats are accepted for buffers, at 4 and 8 bytes per sample.
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;

// Device-level queries.
constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALenum ALC_CAPTURE_SAMPLES = 0x312;
// Shares its value with AL_DIRECTION; the two never meet because `alcGetString` reads one and
// `alSource3f` the other.
constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;
