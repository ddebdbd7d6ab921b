#pragma once
// The audio engine's fixture: a game written by the data-file writer into a
// folder of its own (with its audio group files), loaded, prepared and shut
// down through the runner's own start-up steps. The output device is the
// real one: SDL's dummy driver, its disk driver when a test records what
// was played, or the null device.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/core/Timing.h"
#include "runner/platform/PreciseSleep.h"
#include "runner/data/DataFile.h"
#include "runner/support/AsyncRequest.h"
#include "runner/run/CommandLine.h"
#include "runner/startup/GameLoad.h"
#include "runner/core/ProgramPaths.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/Sound.h"
#include "runner/sound/SoundResources.h"
#include "runner/sound/device/ALCDevice.h"
#include "runner/support/DSMap.h"
#include "tests/data/LoaderTestSupport.h"

namespace soundtest {

// A sine of `hertz` at `amplitude` (of full scale), `seconds` long.
inline std::vector<int16_t> Tone(int rate, double hertz, double seconds, double amplitude = 1.0)
{
    std::vector<int16_t> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hertz * double(i) / rate)));
    return samples;
}

inline std::vector<uint8_t> ToneWave(int rate, double hertz, double seconds, double amplitude = 1.0)
{
    return datafile::DataFile_MakeWave(rate, 1, Tone(rate, hertz, seconds, amplitude));
}

// A sound of the engine with the given data.
inline datafile::SoundDesc Sound(const std::string& name, std::vector<uint8_t> data, int32_t kind = 101,
                                 int32_t group = 0)
{
    datafile::SoundDesc sound;
    sound.name = name;
    sound.fileName = name + ".wav";
    sound.kind = kind;
    sound.group = group;
    sound.data = std::move(data);
    return sound;
}

// Seconds of the engine clock, waited for without spinning.
inline void Wait(double seconds)
{
    Timing_Sleep(int64_t(seconds * 1e6));
}

class EngineTest : public loader_test::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        CommandLine_Options.noAudio = false;
        folder_ = std::filesystem::temp_directory_path() /
                  ("sound-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }

    void TearDown() override
    {
        Sound_Quit();
        TakePostedEvents();
        Sound_FreeAll();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        CommandLine_Options.noAudio = false;
        CommandLine_Options.gameFile.clear();
        Main_ResetPaths();
        LoaderTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A game that selects the engine (or not) with these sounds and groups.
    static datafile::DataFileDesc Game(std::vector<std::optional<datafile::SoundDesc>> sounds,
                                       std::vector<std::string> groups = {}, bool engine = true)
    {
        datafile::DataFileDesc desc;
        desc.options.audioSetting = engine ? 1 : 0;
        desc.sounds = std::move(sounds);
        desc.audioGroups = std::move(groups);
        return desc;
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Writes the game (and its group files) and runs the start-up's load and
    // sound preparation on it.
    bool Start(const datafile::DataFileDesc& desc)
    {
        WriteFile("data.win", datafile::DataFile_Build(desc));
        for (size_t group = 1; group < desc.audioGroups.size(); ++group)
            WriteFile("audiogroup" + std::to_string(group) + ".dat",
                      datafile::DataFile_BuildAudioGroup(desc, int32_t(group)));
        std::string path = Path("data.win");
        // As "-game" gives it: the game's folder is where its files are read.
        CommandLine_Options.gameFile = path;
        Main_ResetPaths();
        if (!RunnerLoadGame(path.c_str()) || !LoadGameData())
            return false;
        if (!Sound_PrepareAndPreload())
            return false;
        Audio_PrepareGroups();
        return true;
    }

    // The next device records what it plays into a file of raw frames.
    void RecordOutput()
    {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", Path("output.raw").c_str(), 1);
    }

    // The recorded output's samples of channel `channel` (the device must
    // be closed first so that the file is whole).
    std::vector<float> Recorded(int channel) const
    {
        std::ifstream in(Path("output.raw"), std::ios::binary);
        std::vector<float> all;
        float value = 0.0f;
        while (in.read(reinterpret_cast<char*>(&value), sizeof value))
            all.push_back(value);
        std::vector<float> out;
        for (size_t i = size_t(channel); i + 1 < all.size(); i += size_t(recordedChannels_))
            out.push_back(all[i]);
        return out;
    }

    // Notes the open device's layout, then closes the sound layer.
    void StopRecording()
    {
        if (ALCcontext* context = ALCcontext_GetCurrent()) {
            ALCdevice_struct* device = ALCcontext_GetDevice(context);
            recordedChannels_ = device->channelCount;
            recordedRate_ = device->frequency;
        }
        Sound_Quit();
    }

    // The events posted since the last call, as "kind:key=value,..." in
    // posting order (string values only), taken off the request list.
    static std::vector<std::string> TakePostedEvents()
    {
        std::vector<HTTP_REQ_CONTEXT*> contexts;
        for (HTTP_REQ_CONTEXT* c = Async_FirstRequest(); c != nullptr; c = c->next)
            contexts.push_back(c);
        std::vector<std::string> events;
        for (HTTP_REQ_CONTEXT* context : contexts) {
            int32_t map = -1;
            std::string text = std::to_string(context->process(context, context->userData, &map)) + ":";
            if (CDS_Map* entries = DsMap_Get(map)) {
                for (const char* key : {"type", "group_id", "event_type", "status", "queue_id", "buffer_id",
                                        "queue_shutdown", "channel_index", "data_len"}) {
                    RValue name;
                    Value_InitString(&name, key);
                    if (DsMapEntry* entry = entries->Find(&name)) {
                        text += std::string(key) + "=";
                        if (Value_Kind(&entry->value) == VALUE_STRING)
                            text += Value_GetCString(&entry->value);
                        else
                            text += std::to_string(int(entry->value.val));
                        text += ",";
                    }
                    Value_Release(&name);
                }
            }
            DsMap_DestroySlot(map);
            if (context->cleanup != nullptr)
                context->cleanup(context);
            HttpRequest_Remove(context);
            events.push_back(text);
        }
        return events;
    }

    std::filesystem::path folder_;
    int recordedChannels_ = 2;
    int recordedRate_ = 48000;
};

}  // namespace soundtest
