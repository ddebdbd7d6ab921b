// The buffer_* built-ins through the dispatcher: the table of indexes,
// argument checks and their reports, and files through the save area.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileScriptTest.h"
#include "runner/core/BuiltinTable.h"

namespace {

// Every test here expects its first buffer_create to return index 0, so each one depends on the
// fixture starting with no buffers in use.
class BufferBuiltinsTest : public FileScriptTest {};

TEST_F(BufferBuiltinsTest, EveryNameIsRegisteredWithItsArgumentCount)
{
    const struct {
        const char* name;
        int32_t argc;
    } rows[] = {
        {"buffer_create", 3}, {"buffer_delete", 1}, {"buffer_write", 3}, {"buffer_read", 2}, {"buffer_poke", 4},
        {"buffer_peek", 3}, {"buffer_seek", 3}, {"buffer_save", 2}, {"buffer_save_ext", 4}, {"buffer_load", 1},
        {"buffer_load_ext", 3}, {"buffer_load_partial", 5}, {"buffer_save_async", 4}, {"buffer_load_async", 4},
        {"buffer_async_group_begin", 1}, {"buffer_async_group_end", 0}, {"buffer_async_group_option", 2},
        {"buffer_copy", 5}, {"buffer_exists", 1}, {"buffer_get_type", 1}, {"buffer_get_alignment", 1},
        {"buffer_fill", 5}, {"buffer_get_size", 1}, {"buffer_tell", 1}, {"buffer_resize", 2}, {"buffer_md5", 3},
        {"buffer_sha1", 3}, {"buffer_base64_encode", 3}, {"buffer_base64_decode", 1},
        {"buffer_base64_decode_ext", 3}, {"buffer_sizeof", 1}, {"buffer_get_address", 1},
        {"buffer_get_surface", 5}, {"buffer_set_surface", 5}, {"buffer_create_from_vertex_buffer", 3},
        {"buffer_create_from_vertex_buffer_ext", 5}, {"buffer_copy_from_vertex_buffer", 5}, {"buffer_compress", 3},
        {"buffer_decompress", 1},
    };
    // Pins the table at 39 rows, so a row deleted by accident fails here instead of quietly
    // dropping a name from the check.
    EXPECT_EQ(sizeof rows / sizeof rows[0], 39u);
    for (const auto& row : rows) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
        // Starts at -2, a value no row expects, so the comparison fails if Function_GetEntry never
        // writes the count.
        int32_t argc = -2;
        Function_GetEntry(index, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, row.argc) << row.name;
    }
}

TEST_F(BufferBuiltinsTest, IndexesAreReusedAndTheTableDoubles)
{
    EXPECT_EQ(CallReal("buffer_create", {Real(0), Real(BUFFER_KIND_GROW), Real(1)}), 0);
    EXPECT_EQ(CallReal("buffer_create", {Real(4), Real(BUFFER_KIND_FIXED), Real(1)}), 1);
    // Deleting index 0 frees its slot. The next create takes 0 again rather than 2, and it keeps
    // the new kind WRAP and alignment 2, which the type and alignment queries below read back.
    Call("buffer_delete", {Real(0)});
    EXPECT_EQ(CallReal("buffer_create", {Real(4), Real(BUFFER_KIND_WRAP), Real(2)}), 0);
    // Fills indexes 2 through 31, so all 32 slots are taken. The next create must grow the table
    // to return 32, which brings the count in use to 33.
    for (int i = 2; i < 32; ++i)
        CallReal("buffer_create", {Real(1), Real(BUFFER_KIND_FIXED), Real(1)});
    EXPECT_EQ(CallReal("buffer_create", {Real(1), Real(BUFFER_KIND_FAST), Real(1)}), 32);
    EXPECT_EQ(Buffer_CountInUse(), 33);
    // Index 500 lies past the table. This call must add no report, because the closing check
    // expects the index -1 report alone.
    Call("buffer_delete", {Real(500)});  // ignored

    // Queries take numbers, digit-led strings and bools, and never report.
    auto exists = [&](RValue index) {
        // The result is released after its value is read, so each query leaves no value held.
        RValue result = Call("buffer_exists", {index});
        EXPECT_EQ(Value_Kind(&result), VALUE_BOOL);
        const bool answer = result.val != 0;
        Value_Release(&result);
        return answer;
    };
    // The string "1" is taken as index 1, which is live. Index 33 is one past the last buffer
    // created, so it does not exist.
    EXPECT_TRUE(exists(Str("1")));
    EXPECT_FALSE(exists(Undefined()));
    EXPECT_FALSE(exists(Real(33)));
    EXPECT_EQ(CallReal("buffer_get_type", {Real(0)}), BUFFER_KIND_WRAP);
    EXPECT_EQ(CallReal("buffer_get_alignment", {Real(0)}), 2);
    // Queries on a bad index return -1 rather than failing the call.
    EXPECT_EQ(CallReal("buffer_get_type", {Real(-1)}), -1);
    EXPECT_EQ(CallReal("buffer_get_size", {Real(-1)}), -1);
    EXPECT_TRUE(OnlyReport("Illegal Buffer Index -1", true));
}

TEST_F(BufferBuiltinsTest, BadArgumentsReportFatallyAndKeepTheDefault)
{
    const struct {
        const char* name;
        std::vector<double> args;
        // The report each case must leave as its only one, checked together with whether it is
        // fatal.
        const char* report;
        bool fatal;
        // A call whose result is not a number is compared as -12345, which is how the
        // buffer_get_surface row states its expectation.
        double result;
    } cases[] = {
        {"buffer_create", {-1, BUFFER_KIND_GROW, 1}, "buffer_create: Illegal size -1", true, -1},
        {"buffer_create", {10, BUFFER_KIND_GROW, 2048}, "buffer_create: Illegal alignment size 2048", true, -1},
        {"buffer_create", {10, 7, 1}, "Unknown buffer type", true, -1},
        {"buffer_copy", {0, 0, 1, 0, 0}, "Source and Destination buffers can't be the same", true, 0},
        {"buffer_copy", {0, 0, 1, 9, 0}, "Illegal Destination Buffer Index 9", true, 0},
        {"buffer_compress", {9, 0, -1}, "Error in buffer_compress(): Illegal Buffer Index", false, -1},
        {"buffer_read", {0, BUFFER_U32}, "Attempting to read from outside the buffer, returning 0", true, 0},
        {"buffer_create_from_vertex_buffer", {0, 0, 1}, "Specified vertex buffer doesn't exist.", false, -1},
        {"buffer_get_surface", {0, 99, 0, 0, 0}, "surface does not exist 99", true, -12345},
    };
    // A 2-byte fixed buffer at index 0. A U32 read at position 0 needs 4 bytes and falls outside
    // it, and copying it to itself hits the same-buffer check.
    ASSERT_EQ(CallReal("buffer_create", {Real(2), Real(BUFFER_KIND_FIXED), Real(1)}), 0);
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (double x : c.args)
            Push(args, Real(x));
        RValue result = Call(c.name, std::move(args));
        // Mapping every non-number result to -12345 lets one comparison cover both numeric and
        // other results.
        EXPECT_EQ(Value_Kind(&result) == VALUE_NUMBER ? result.val : -12345.0, c.result) << c.name;
        Value_Release(&result);
        EXPECT_TRUE(OnlyReport(c.report, c.fatal)) << c.name;
    }
    // Peeking outside gives undefined without a report.
    EXPECT_EQ(CallShow("buffer_peek", {Real(0), Real(1), Real(BUFFER_U16)}), "undefined");
    // Nothing written: nothing to compress, no report.
    EXPECT_EQ(CallReal("buffer_compress", {Real(0), Real(0), Real(-1)}), -1);
}

TEST_F(BufferBuiltinsTest, SavedAndLoadedBuffersGoThroughTheSaveArea)
{
    ASSERT_EQ(CallReal("buffer_create", {Real(100), Real(BUFFER_KIND_FIXED), Real(1)}), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CallReal("buffer_write", {Real(0), Real(BUFFER_U8), Real(i)}), 0);
    // Ten U8 writes advance the position to 10. The test expects the file to hold those 10 bytes,
    // not the buffer's 100.
    EXPECT_EQ(CallReal("buffer_save", {Real(0), Str("b.bin")}), 0);
    EXPECT_EQ(Read(save + "/b.bin").size(), 10u);
    const double loaded = CallReal("buffer_load", {Str("b.bin")});
    // Index 0 is still in use, so the loaded buffer takes index 1. It comes back as a GROW buffer
    // of the file's 10 bytes, positioned at 0.
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(CallReal("buffer_get_size", {Real(loaded)}), 10);
    EXPECT_EQ(CallReal("buffer_get_type", {Real(loaded)}), BUFFER_KIND_GROW);
    EXPECT_EQ(CallReal("buffer_tell", {Real(loaded)}), 0);
    EXPECT_EQ(CallReal("buffer_load", {Str("missing.bin")}), -1);
    EXPECT_NE(Logged().find("ERROR!!! :: Failed to open file: missing.bin for buffer_load()"), std::string::npos);

    // A refused save is said so on the console.
    CallReal("buffer_save", {Real(0), Str("/etc/b.bin")});
    EXPECT_NE(Logged().find("Failed to save buffer to file: /etc/b.bin"), std::string::npos);

    // Compressed and inflated copies are fixed buffers of exactly their bytes.
    const double packed = CallReal("buffer_compress", {Real(0), Real(0), Real(-1)});
    ASSERT_GE(packed, 0);
    const double inflated = CallReal("buffer_decompress", {Real(packed)});
    ASSERT_GE(inflated, 0);
    // The inflated copy is 10 bytes and has the same md5 as the loaded file, which shows
    // compression covered exactly the written bytes.
    EXPECT_EQ(CallReal("buffer_get_size", {Real(inflated)}), 10);
    EXPECT_EQ(CallShow("buffer_md5", {Real(inflated), Real(0), Real(-1)}),
              CallShow("buffer_md5", {Real(loaded), Real(0), Real(-1)}));
    // The first three bytes are 0, 1 and 2, and they encode as AAEC. The result is shown quoted
    // because it is a string.
    EXPECT_EQ(CallShow("buffer_base64_encode", {Real(inflated), Real(0), Real(3)}), "\"AAEC\"");
    const double decoded = CallReal("buffer_base64_decode", {Str("AAEC")});
    EXPECT_EQ(CallReal("buffer_get_size", {Real(decoded)}), 3);
    // "!" is not valid base64, so decoding gives -1 rather than a buffer.
    EXPECT_EQ(CallReal("buffer_base64_decode", {Str("!")}), -1);

    // A negative size is refused and the buffer kept.
    Call("buffer_resize", {Real(0), Real(-5)});
    EXPECT_EQ(CallReal("buffer_get_size", {Real(0)}), 100);
}

}  // namespace
