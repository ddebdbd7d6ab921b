#pragma once
// The byte form of a script value in a buffer, used when game state is
// saved and restored.
//
// The form is the kind word (s32) followed by the payload: numbers and bools
// as f64, strings in the buffer's string form, arrays as their row count
// (s32) and per row its length (s32) and each element in this same form,
// pointers and int64 as u64, int32 as s32; other kinds have no payload. It
// holds no references: strings and arrays come back as new holders.
//
// No address ever reaches a buffer or comes back from one: a pointer is
// written as 0 and read back as a null pointer, an object value as an object
// value with a null pointer.

class IBuffer;
struct RValue;

// Appends the value's byte form at the buffer's cursor; false when the
// buffer refused an item (it is full), so the form there is incomplete. An
// array that contains itself is written with the repeated array as
// undefined, and arrays nested deeper than the reader accepts likewise, so
// the form stays finite and readable.
bool Value_WriteToBuffer(const RValue* value, IBuffer* buffer);

// Reads one value's byte form at the buffer's cursor into a value that holds
// nothing (its payload is zeroed first; its flags are kept, except that a
// string is set as usual, which clears them). Every count is
// checked against the bytes the buffer still holds: a truncated or corrupt
// form is reported on the main console and answers false, leaving the value
// as far as it was read (a valid value the caller releases as usual).
bool Value_ReadFromBuffer(RValue* value, IBuffer* buffer);
