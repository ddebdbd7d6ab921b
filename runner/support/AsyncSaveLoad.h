#pragma once
// Buffers saved to files and files loaded into buffers without waiting: the
// built-ins answer a request id at once, the file work is done in the
// asynchronous stage of the next step (through the request list of
// runner/support/AsyncRequest.h), and the result arrives as the save-and-load
// event (72) whose map carries "id", "status" (1, or 0 when any file of the
// request could not be written, read or placed) and "error" (0). Calls may be
// collected into a named group, submitted as one request, whose files live
// in a folder of that name in the save area. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// The five rows of the buffer group (registered by RegisterBufferFunctions).
void F_BufferSaveAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BufferLoadAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BufferAsyncGroupBegin(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BufferAsyncGroupEnd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_BufferAsyncGroupOption(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// Forgets an open group, what it collected and the group options, releasing
// the buffers that collected loads held (shut-down).
void AsyncSaveLoad_Reset();
