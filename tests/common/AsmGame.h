#pragma once
// A small writer-made game whose code entries are assembly texts: one room
// order {0}, a 64 x 48 window, and the code assembled together at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"

struct AsmGame {
    AsmGame()
    {
        desc.header.roomOrder = {0};
        desc.header.windowWidth = 64;
        desc.header.windowHeight = 48;
    }

    // Appends a code entry named `name` whose byte code is `text`; its index.
    uint32_t AddCode(const std::string& name, const std::string& text)
    {
        desc.code.push_back(datafile::CodeDesc{.name = name});
        const uint32_t index = uint32_t(desc.code.size() - 1);
        sources.push_back(datafile::AsmSource{index, text, name});
        return index;
    }

    // Appends room r0, 64 x 48, whose creation code is `creationCode`, with
    // no layers; the reference holds until the next room is added.
    datafile::RoomDesc& AddRoom(const std::string& creationCode)
    {
        datafile::RoomDesc room;
        room.name = "r0";
        room.width = 64;
        room.height = 48;
        room.creationCode = int32_t(AddCode("kwl_Room_r0_Create", creationCode));
        desc.rooms.push_back(room);
        return *desc.rooms.back();
    }

    // Assembles every code entry, an object name in the code standing for
    // that object's index; the finished description.
    datafile::DataFileDesc Assemble()
    {
        datafile::Asm_AssembleAll(desc, sources, [this](const std::string& name) {
            for (size_t i = 0; i < desc.objects.size(); ++i)
                if (desc.objects[i] && desc.objects[i]->name == name)
                    return int32_t(i);
            return int32_t(-1);
        });
        return desc;
    }

    datafile::DataFileDesc desc;
    std::vector<datafile::AsmSource> sources;
};
