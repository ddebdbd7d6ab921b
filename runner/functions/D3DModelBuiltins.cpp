// The 3-D model built-ins: making, filling, drawing, loading and saving
// models.
#include "runner/functions/D3DBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Model3D.h"
#include "runner/support/BufferManager.h"
#include "runner/support/FileSystem.h"
#include "runner/support/IBuffer.h"
#include "runner/support/SaveSandbox.h"
#include "runner/support/Stream.h"

namespace d3d_model_builtins {
namespace {

// Capacity of the stack buffer that `F_Save` resolves its save path into; `ResolveSavePath` is
// given exactly this size.
constexpr uint32_t kModelPathLimit = 1024;

// A command of `Type` from the `Count` arguments after the model id: its
// integer slots read as 32-bit integers (the closed flag as a bool).
template <int32_t Type, int Count>
void F_Command(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // Argument 0 is the model id, so slot n reads argument n + 1. For example,
    // d3d_model_vertex_colour registers 6 arguments and instantiates Count as 5.
    ModelCommand command;
    command.type = Type;
    // Every slot below Count is written, and slots at or past Count are left as a default
    // ModelCommand has them.
    for (int slot = 0; slot < Count; ++slot) {
        // `ModelCommand_IsInteger` picks the union member per slot. The bool branch is reached
        // only for integer slots, and only for slot 8 of types 11 and 12 (cylinder and cone),
        // where any true argument is stored as exactly 1.
        if (!ModelCommand_IsInteger(Type, slot))
            command.values[slot].f = VXGF(args, slot + 1);
        else if ((Type == 11 || Type == 12) && slot == 8)
            command.values[slot].i = VXGB(args, slot + 1) ? 1 : 0;
        else
            command.values[slot].i = VXGI32(args, slot + 1);
    }
    // The command is appended only after all its slots are filled, to the model named by argument
    // 0.
    Model_AddCommand(VXGI32(args, 0), command);
}

// Answers the new model's id as a number, for the other model built-ins to take as argument 0.
void F_Create(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, Model_Create()); }
void F_Destroy(RValue&, CInstance*, CInstance*, int, RValue* args) { Model_Destroy(VXGI32(args, 0)); }
void F_Clear(RValue&, CInstance*, CInstance*, int, RValue* args) { Model_Clear(VXGI32(args, 0)); }

// Argument 4 is read as either a pointer or a number, the same texture reading the shape built-ins
// use at argument 6.
void F_Draw(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    Model_Draw(VXGI32(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGPtrOrNumber(args, 4));
}

// Answers 0 with a console message when the name is missing or the file exists in neither the save
// area nor the read path, and 1 otherwise.
void F_Load(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t id = VXGI32(args, 0);
    const char* name = VXGS(args, 1);
    // The stream looks in the save area, then in the game's files, itself.
    if (name == nullptr || !(File_ExistsSavePath(name) || File_ExistsReadPath(name))) {
        MainConsole->Output("d3d_model_load - unable to find file %s\n", name != nullptr ? name : "");
        Builtin_SetNumber(result, 0);
        return;
    }
    // Set before reading, so a found file whose read gives no bytes still answers 1 but leaves the
    // model cleared.
    Builtin_SetNumber(result, 1);
    CStream stream;
    stream.LoadFromFile(name, 0);
    const uint8_t* data = stream.GetBuffer();
    const int64_t size = stream.GetSize();
    // Empty or unreadable contents clear the model instead of leaving its old commands in place.
    if (data == nullptr || size <= 0) {
        Model_Clear(id);
        return;
    }
    // The byte count goes along with the data, so the stream's contents are handed over with an
    // explicit length.
    Model_LoadText(id, reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

// Sets no result. A missing model, a missing name or a path that cannot be resolved makes it
// return before any file is touched.
void F_Save(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    const int32_t id = VXGI32(args, 0);
    const char* name = VXGS(args, 1);
    char path[kModelPathLimit];
    // Resolving makes the folders the file needs.
    if (!Model_Exists(id) || name == nullptr || !ResolveSavePath(path, sizeof path, name))
        return;
    // The model's whole text is built first, then written with a single `File_WriteAtomic` call of
    // its full size.
    const std::string text = Model_FileText(id);
    File_WriteAtomic(path, text.data(), text.size());
}

void F_LoadBuffer(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // This message is printed on every call, before the arguments are checked.
    MainConsole->Output("Calling d3d_model_load_buffer\n");
    const int32_t id = VXGI32(args, 0);
    uint32_t used = 0;
    // `used` receives the number of bytes the buffer reports, and only that many are parsed, not
    // its full capacity.
    const uint8_t* bytes = Buffer_Bytes(VXGI32(args, 1), &used);
    // An unknown buffer clears the model, matching the empty-file case of `F_Load`.
    if (bytes == nullptr) {
        Model_Clear(id);
        return;
    }
    Model_LoadText(id, reinterpret_cast<const char*>(bytes), used);
}

// Writes the model's text into an existing buffer line by line, each as a string, and does nothing
// when either id is unknown.
void F_SaveBuffer(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    const std::vector<ModelCommand>* commands = Model_Commands(VXGI32(args, 0));
    IBuffer* buffer = Buffer_GetByIndex(VXGI32(args, 1));
    if (commands == nullptr || buffer == nullptr)
        return;
    for (const std::string& line : ModelText_Lines(*commands, true))
        buffer->WriteString(line.c_str());
    // Seeks back to the start after writing, so a read that follows begins at the first line
    // written.
    buffer->Seek(BUFFER_SEEK_START, 0);
}

// For each `F_Command` entry the registered argument count is Count + 1 because of the model id,
// and the colour and color spellings share one instantiation.
void Register()
{
    Function_Register("d3d_model_create", F_Create, 0);
    Function_Register("d3d_model_destroy", F_Destroy, 1);
    Function_Register("d3d_model_clear", F_Clear, 1);
    Function_Register("d3d_model_draw", F_Draw, 5);
    Function_Register("d3d_model_load", F_Load, 2);
    Function_Register("d3d_model_save", F_Save, 2);
    Function_Register("d3d_model_load_buffer", F_LoadBuffer, 2);
    Function_Register("d3d_model_save_buffer", F_SaveBuffer, 2);
    Function_Register("d3d_model_primitive_begin", F_Command<0, 1>, 2);
    Function_Register("d3d_model_primitive_end", F_Command<1, 0>, 1);
    Function_Register("d3d_model_vertex", F_Command<2, 3>, 4);
    Function_Register("d3d_model_vertex_colour", F_Command<3, 5>, 6);
    Function_Register("d3d_model_vertex_color", F_Command<3, 5>, 6);
    Function_Register("d3d_model_vertex_texture", F_Command<4, 5>, 6);
    Function_Register("d3d_model_vertex_texture_colour", F_Command<5, 7>, 8);
    Function_Register("d3d_model_vertex_texture_color", F_Command<5, 7>, 8);
    Function_Register("d3d_model_vertex_normal", F_Command<6, 6>, 7);
    Function_Register("d3d_model_vertex_normal_colour", F_Command<7, 8>, 9);
    Function_Register("d3d_model_vertex_normal_color", F_Command<7, 8>, 9);
    Function_Register("d3d_model_vertex_normal_texture", F_Command<8, 8>, 9);
    Function_Register("d3d_model_vertex_normal_texture_colour", F_Command<9, 10>, 11);
    Function_Register("d3d_model_vertex_normal_texture_color", F_Command<9, 10>, 11);
    Function_Register("d3d_model_block", F_Command<10, 8>, 9);
    Function_Register("d3d_model_cylinder", F_Command<11, 10>, 11);
    Function_Register("d3d_model_cone", F_Command<12, 10>, 11);
    Function_Register("d3d_model_ellipsoid", F_Command<13, 9>, 10);
    Function_Register("d3d_model_wall", F_Command<14, 8>, 9);
    Function_Register("d3d_model_floor", F_Command<15, 8>, 9);
}

}  // namespace
}  // namespace d3d_model_builtins

void D3D_RegisterModelBuiltins() { d3d_model_builtins::Register(); }
