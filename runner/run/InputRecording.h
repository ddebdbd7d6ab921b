#pragma once
// Input recording and playback: with "-record FILE" the step state is
// appended to the file at every step, one record (runner/run/InputRecord.h)
// a step, written at once without buffering, so that a run that ends
// abruptly keeps every step it ran; with "-playback FILE" every step's
// state is read from such a file instead of from the devices. Both may be
// given at once (to two files): the playback is then recorded again.
//
// Files are opened at IO start and closed at IO shut-down. A file that
// cannot be used leaves its half off and says so in one console line. A
// playback file must be a regular file: a directory, a FIFO or a device is
// refused rather than waited on. Main thread only.

// Opens the files the command line names.
void IO_OpenRecording();
void IO_CloseRecording();

// True while a playback file is open (also once it has run out).
bool IO_PlayingBack();
// True while a recording file is open.
bool IO_Recording();

// Reads this step's record into the step state; false when not playing
// back. At the end of the file (or at a last record cut short) nothing is
// read and the step keeps the state it had, with true still answered, so
// that the devices never mix into a playback.
bool IO_PlaybackStep();
// Appends the step state; nothing when not recording. A write that fails
// stops the recording with one console line.
void IO_RecordStep();
