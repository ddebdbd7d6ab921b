#pragma once
// Shared fixtures of the sound tests: a current context over a device that
// never starts a thread (the test mixes by hand), and captured consoles.

#include <gtest/gtest.h>

#include <string>

#include "runner/core/Console.h"
#include "runner/sound/AL.h"
#include "runner/sound/ALContext.h"
#include "runner/sound/Panning.h"
#include "runner/sound/device/ALCDevice.h"

namespace soundtest {

// Makes a context current for the test's lifetime; its device mixes only
// when the test calls the mixer.
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDeviceFormat(AL_FORMAT_MONO_FLOAT32, 48000);
        context = ALCcontext_Create(&device);
        ALCcontext_MakeCurrent(context);
        alGetError();
    }

    void TearDown() override
    {
        ALCcontext_MakeCurrent(nullptr);
        ALCcontext_Destroy(context);
        alGetError();
    }

    void UseDeviceFormat(ALenum format, int frequency)
    {
        device.format = format;
        device.frequency = frequency;
        ALCdevice_SetupPanning(&device);
    }

    ALuint MakeSource()
    {
        ALuint name = 0;
        alGenSources(1, &name);
        return name;
    }

    ALuint MakeBuffer(ALenum format, const void* data, int bytes, int frequency = 48000)
    {
        ALuint name = 0;
        alGenBuffers(1, &name);
        alBufferData(name, format, data, bytes, frequency);
        return name;
    }

    SourceEntry* Source(ALuint name) { return ALCcontext_FindSource(context, name); }

    ALint SourceInt(ALuint name, ALenum param)
    {
        ALint value = -12345;
        alGetSourcei(name, param, &value);
        return value;
    }

    ALCdevice_struct device;
    ALCcontext* context = nullptr;
};

// Collects what the main and output consoles are given while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() : m_main(MainConsole), m_output(OutputConsole)
    {
        MainConsole = &mainText;
        OutputConsole = &outputText;
    }
    ~ConsoleCapture()
    {
        MainConsole = m_main;
        OutputConsole = m_output;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Main() const { return mainText.Text() != nullptr ? mainText.Text() : ""; }
    std::string Output() const { return outputText.Text() != nullptr ? outputText.Text() : ""; }

    TErrStreamConsole mainText;
    TErrStreamConsole outputText;

private:
    tagIConsole* m_main;
    tagIConsole* m_output;
};

}  // namespace soundtest
