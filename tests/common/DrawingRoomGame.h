#pragma once
// A writer-made game that draws from byte code: one room of the window's
// size, a black background layer under an instance layer holding one
// instance (id 100001) of one object whose Create and Draw events run the
// two assembly texts given.

#include <cstdint>
#include <string>

#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"

inline datafile::DataFileDesc DrawingRoomGame(datafile::DataFileDesc desc, const std::string& object,
                                              const std::string& create, const std::string& draw, int width,
                                              int height, int32_t x, int32_t y)
{
    desc.header.windowWidth = width;
    desc.header.windowHeight = height;
    desc.header.roomOrder = {0};
    desc.header.lastInstanceId = 100001;
    const std::string names[2] = {"kwl_Object_" + object + "_Create_0", "kwl_Object_" + object + "_Draw_0"};
    for (const std::string& name : names)
        desc.code.push_back(datafile::CodeDesc{.name = name});
    datafile::ObjectDesc drawer;
    drawer.name = object;
    drawer.events = {{0, 0, 0}, {8, 0, 1}};
    desc.objects = {drawer};
    datafile::RoomDesc room;
    room.name = "r_" + object;
    room.width = width;
    room.height = height;
    room.instances = {{.x = x, .y = y, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc colour{.name = "Background", .id = 1, .kind = 1, .depth = 100};
    colour.background.colour = 0xFF000000;
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 2, .kind = 2, .depth = 0};
    instances.instances = {100001};
    room.layers = {colour, instances};
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, {{0, create, names[0]}, {1, draw, names[1]}},
                              [&object](const std::string& name) { return name == object ? 0 : -1; });
    return desc;
}
