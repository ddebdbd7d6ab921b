/*
 * Defines the process-wide display settings and frame clock, starting at their defaults.
 */
#include "runner/core/FrameClock.h"

FrameDisplaySettings FrameDisplay;
FrameClock Frame;
