// Shared pieces of the room tests: a fixture that loads data files made by
// the writer through both chunk passes with the room reader registered and
// puts the room tables, hooks and code table back afterwards; a byte buffer
// for saved states.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/InstanceList.h"
#include "runner/room/Room.h"
#include "runner/room/RoomRecord.h"
#include "runner/room/RoomTable.h"
#include "runner/startup/GameLoad.h"
#include "runner/support/IBuffer.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace room_test {

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = uint8_t(v >> (8 * i));
}

inline uint32_t U32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes.at(at + i);
    return v;
}

// The payload offset of the first chunk with the tag.
inline uint32_t FindChunk(const std::vector<uint8_t>& bytes, const char* tag)
{
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + U32(bytes, at + 4))
        if (memcmp(bytes.data() + at, tag, 4) == 0)
            return uint32_t(at + 8);
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        savedMain_ = MainConsole;
        MainConsole = &main_;
    }

    void TearDown() override
    {
        Clean();
        MainConsole = savedMain_;
    }

    static void Clean()
    {
        Room_FreeAll();
        // The load makes a texture of every page.
        Texture_FreeAll();
        Wad_Free();
        Wad_ClearLoadError();
        ChunkTable_Restore();
        GameHeader_Reset();
        Code_ClearTable();
        CodeLink_Current = nullptr;
        Room_SetLastInstanceId(0);
        Room_SetLastTileId(0);
    }

    // Both passes over a copy of `bytes`.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        image_ = bytes;
        if (!Wad_PrescanChunks(image_.data(), uint32_t(image_.size())))
            return false;
        return LoadGameData();
    }

    bool Load(const datafile::DataFileDesc& desc) { return Load(datafile::DataFile_Build(desc)); }

    std::vector<uint8_t> image_;
    TErrStreamConsole main_;
    tagIConsole* savedMain_ = nullptr;
};

// A growable byte buffer with the typed items of the saved state.
class TestBuffer : public IBuffer {
public:
    TestBuffer() = default;
    // Copies the bytes and the read position; the engine buffer underneath
    // holds no block of its own.
    TestBuffer(const TestBuffer& other) : IBuffer(), bytes(other.bytes), cursor(other.cursor) {}
    TestBuffer& operator=(const TestBuffer& other)
    {
        bytes = other.bytes;
        cursor = other.cursor;
        return *this;
    }
    int32_t Write(int32_t type, const RValue& value) override
    {
        double number = Value_ToReal(&value);
        switch (type) {
        case BUFFER_S32: {
            int32_t v = int32_t(number);
            Append(&v, 4);
            return 0;
        }
        case BUFFER_U32: {
            uint32_t v = uint32_t(int64_t(number));
            Append(&v, 4);
            return 0;
        }
        case BUFFER_F32: {
            float v = float(number);
            Append(&v, 4);
            return 0;
        }
        default:
            return -1;
        }
    }

    int32_t Read(int32_t type, RValue& out) override
    {
        if (cursor + 4 > bytes.size()) {
            out.val = -3.0;
            out.kind = VALUE_NUMBER;
            return -1;
        }
        const uint8_t* at = bytes.data() + cursor;
        cursor += 4;
        if (type == BUFFER_S32) {
            int32_t v;
            memcpy(&v, at, 4);
            out.v32 = v;
            out.kind = VALUE_INT32;
        } else if (type == BUFFER_U32) {
            uint32_t v;
            memcpy(&v, at, 4);
            out.v64 = v;
            out.kind = VALUE_INT64;
        } else {
            float v;
            memcpy(&v, at, 4);
            out.val = v;
            out.kind = VALUE_NUMBER;
        }
        return 0;
    }

    int32_t WriteString(const char* text) override
    {
        if (text == nullptr)
            return -1;
        Append(text, strlen(text) + 1);
        return 0;
    }

    char* ReadString() override
    {
        if (cursor >= bytes.size() || memchr(bytes.data() + cursor, 0, bytes.size() - cursor) == nullptr)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(bytes.data() + cursor);
        cursor += strlen(text) + 1;
        return VM_CopyString(text);
    }

    int64_t BytesLeft() const override { return int64_t(bytes.size() - cursor); }

    void Append(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }

    std::vector<uint8_t> bytes;
    size_t cursor = 0;
};

}  // namespace room_test
