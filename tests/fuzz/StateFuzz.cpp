// libFuzzer target: the saved-state readers over arbitrary bytes in a small
// in-memory buffer. The first byte picks the reader: one value, an
// instance record, a room, a room's layers, the cameras. A damaged state
// must only be refused, never crash or leak.
#include <cstdint>

#include "FuzzBuffer.h"
#include "runner/core/Console.h"
#include "runner/support/ValueSerialise.h"
#include "runner/object/Instance.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    return true;
}

void ReadValue(IBuffer& buffer)
{
    RValue value;
    Value_ReadFromBuffer(&value, &buffer);
    Value_Release(&value);
}

void ReadInstance(IBuffer& buffer)
{
    CInstance* instance = new CInstance(0, 0, 100000, -1, false);
    instance->m_slotCount = 3;
    instance->ReadFromBuffer(&buffer, false);
    delete instance;
}

void ReadRoom(IBuffer& buffer)
{
    CRoom room;
    room.Deserialise(&buffer, false);
}

void ReadLayers(IBuffer& buffer)
{
    CRoom room;
    Layer_ReadRoomLayers(&room, &buffer);
}

void ReadCameras(IBuffer& buffer)
{
    CameraManager.ReadState(&buffer);
    CameraManager.FreeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    if (size < 1 || size > 4096)
        return 0;
    fuzz::InputBuffer buffer(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: ReadValue(buffer); break;
    case 1: ReadInstance(buffer); break;
    case 2: ReadRoom(buffer); break;
    case 3: ReadLayers(buffer); break;
    default: ReadCameras(buffer); break;
    }
    return 0;
}
