// The save data with the platform service's cloud in use (the stand-in
// library of tests/steam_double, its cloud a folder): only the cloud copy
// is read, every save goes to both, and a cloud save that cannot be read
// is never overwritten.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/foundation/CloudFile.h"
#include "game/foundation/SaveData.h"
#include "runner/net/Steam.h"
#include "tests/game/foundation/FoundationGame.h"
#include "tests/common/SteamDoubleDir.h"

namespace foundation_test {
namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class CloudSaveTest : public FoundationGame {
protected:
    // Starts the game, then the service over a cloud folder of the test's
    // own, with the cloud switched on for the account and the game as asked.
    void StartWithCloud(bool account, bool app)
    {
        ASSERT_TRUE(Start());
        bin_ = root_ + "/bin";
        cloud_ = root_ + "/cloud";
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(cloud_);
        std::filesystem::copy_file(std::filesystem::path(STEAM_DOUBLE_DIR) / "full" / "libsteam_api.so",
                                   bin_ + "/libsteam_api.so");
        library_ = dlopen((bin_ + "/libsteam_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr);
        auto setCloud = reinterpret_cast<void (*)(const char*, uint64_t, bool, bool)>(dlsym(library_, "SteamDouble_SetCloud"));
        ASSERT_NE(setCloud, nullptr);
        setCloud(cloud_.c_str(), 1 << 20, account, app);
        Steam_Init(480, bin_);
        ASSERT_TRUE(Steam_IsInitialised());
    }
    void TearDown() override
    {
        // The service goes without the shut-down's wait.
        Steam_ResetGlobals();
        if (library_ != nullptr)
            dlclose(library_);
        FoundationGame::TearDown();
    }

    double Ask(CompiledScriptFn script)
    {
        RValue name = foundation_test::Text("save.sav");
        RValue* args[] = {&name};
        RValue result;
        result.kind = VALUE_UNDEFINED;
        script(Self(), Self(), result, 1, args);
        const double answer = Value_ToReal(&result);
        Value_Release(&result);
        Value_Release(&name);
        return answer;
    }
    void SaveNow()
    {
        RValue result;
        result.kind = VALUE_UNDEFINED;
        kwl_Script_save_data(Self(), Self(), result, 0, nullptr);
        Value_Release(&result);
    }
    std::string Cloud() const { return ReadFile(cloud_ + "/save.sav"); }
    void PutInCloud(const std::string& bytes) const { std::ofstream(cloud_ + "/save.sav", std::ios::binary) << bytes; }

    std::string bin_, cloud_;
    void* library_ = nullptr;
};

std::string SaveWithCoins(const char* coins)
{
    return "[data]\r\ndata00=\"" + Base64(coins) + "\"\r\n";
}

TEST_F(CloudSaveTest, OnlyTheCloudCopyIsReadAndEverySaveGoesToBoth)
{
    StartWithCloud(true, true);
    EXPECT_EQ(Ask(kwl_Script_is_cloud_save_available), 1);
    WriteSave("save.sav", SaveWithCoins("5"));
    EXPECT_EQ(Ask(kwl_Script_file_exists_custom), 0) << "a local file is not seen";
    PutInCloud(SaveWithCoins("9"));
    EXPECT_EQ(Ask(kwl_Script_file_exists_custom), 1);

    CInstance* save = Create(kSaveData);
    EXPECT_EQ(Real(save, "coins"), 9);
    SaveNow();
    EXPECT_EQ(Cloud(), ReadSave());
    EXPECT_NE(ReadSave().find("data00=\"" + Base64("9") + "\""), std::string::npos);
}

TEST_F(CloudSaveTest, ACloudSwitchedOffForTheAccountLeavesTheLocalFile)
{
    StartWithCloud(false, true);
    EXPECT_EQ(Ask(kwl_Script_is_cloud_save_available), 0);
    WriteSave("save.sav", SaveWithCoins("5"));
    PutInCloud(SaveWithCoins("9"));
    EXPECT_EQ(Ask(kwl_Script_file_exists_custom), 1);
    EXPECT_EQ(Real(Create(kSaveData), "coins"), 5);
}

TEST_F(CloudSaveTest, ACloudSaveThatCannotBeReadIsNeverOverwritten)
{
    StartWithCloud(true, true);
    PutInCloud("");
    WriteSave("save.sav", SaveWithCoins("5"));
    CInstance* save = Create(kSaveData);
    EXPECT_EQ(Real(save, "coins"), 0);
    SetReal(save, "coins", 1);
    SaveNow();
    EXPECT_EQ(Cloud(), "");
    EXPECT_EQ(ReadSave(), SaveWithCoins("5"));
}

}  // namespace
}  // namespace foundation_test
