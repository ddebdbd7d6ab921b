// OpenAL Soft's loopback device, loaded at run time so that its names never
// meet the project's layer, which uses the same ones.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <cstdio>

#include "bench/audio/MixScene.h"

namespace {

// Entry points taken from the library by name; each stays null until Open fills it.
struct Api {
    void* library = nullptr;
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    LPALCCREATECONTEXT createContext = nullptr;
    LPALCMAKECONTEXTCURRENT makeCurrent = nullptr;
    LPALCDESTROYCONTEXT destroyContext = nullptr;
    LPALCCLOSEDEVICE closeDevice = nullptr;
    LPALGENSOURCES genSources = nullptr;
    LPALDELETESOURCES deleteSources = nullptr;
    LPALGENBUFFERS genBuffers = nullptr;
    LPALDELETEBUFFERS deleteBuffers = nullptr;
    LPALBUFFERDATA bufferData = nullptr;
    LPALSOURCEI sourcei = nullptr;
    LPALSOURCEF sourcef = nullptr;
    LPALSOURCE3F source3f = nullptr;
    LPALSOURCEPLAY sourcePlay = nullptr;
    LPALDISTANCEMODEL distanceModel = nullptr;
};

// A name the library lacks leaves its slot null.
template <typename T>
void Load(void* library, T* slot, const char* name)
{
    *slot = reinterpret_cast<T>(dlsym(library, name));
}

bool Open(Api* api)
{
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, so they never bind to
    // the project's functions of the same names; RTLD_NOW resolves everything at load.
    api->library = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (api->library == nullptr)
        return false;
    Load(api->library, &api->loopbackOpen, "alcLoopbackOpenDeviceSOFT");
    Load(api->library, &api->render, "alcRenderSamplesSOFT");
    Load(api->library, &api->createContext, "alcCreateContext");
    Load(api->library, &api->makeCurrent, "alcMakeContextCurrent");
    Load(api->library, &api->destroyContext, "alcDestroyContext");
    Load(api->library, &api->closeDevice, "alcCloseDevice");
    Load(api->library, &api->genSources, "alGenSources");
    Load(api->library, &api->deleteSources, "alDeleteSources");
    Load(api->library, &api->genBuffers, "alGenBuffers");
    Load(api->library, &api->deleteBuffers, "alDeleteBuffers");
    Load(api->library, &api->bufferData, "alBufferData");
    Load(api->library, &api->sourcei, "alSourcei");
    Load(api->library, &api->sourcef, "alSourcef");
    Load(api->library, &api->source3f, "alSource3f");
    Load(api->library, &api->sourcePlay, "alSourcePlay");
    Load(api->library, &api->distanceModel, "alDistanceModel");
    // Only the two loopback entry points are checked; the others are used without a test.
    return api->loopbackOpen != nullptr && api->render != nullptr;
}

}  // namespace

// Returns the CPU seconds of the render loop alone, with set-up and teardown excluded, or -1 when
// the library will not load. The checksum is added to, so the caller sets its starting value.
double OpenAlSoft_Seconds(const MixScene& scene, double* checksum)
{
    Api al;
    if (!Open(&al))
        return -1.0;
    ALCdevice* device = al.loopbackOpen(nullptr);
    // Stereo float at the scene's rate with HRTF off, and as many mono sources as voices so every
    // source can play; the zero ends the list.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, scene.rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES,
                                 scene.voices, 0};
    ALCcontext* context = al.createContext(device, attributes);
    al.makeCurrent(context);
    al.distanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ALuint buffer = 0;
    al.genBuffers(1, &buffer);
    // Size in bytes is two per 16-bit sample.
    al.bufferData(buffer, AL_FORMAT_MONO16, scene.samples.data(), ALsizei(scene.samples.size() * 2), scene.rate);
    std::vector<ALuint> sources(size_t(scene.voices));
    al.genSources(scene.voices, sources.data());
    // Every source loops the one shared buffer at the scene's pitch from its own position.
    for (int i = 0; i < scene.voices; ++i) {
        float x, y, z;
        scene.Position(i, &x, &y, &z);
        al.sourcei(sources[size_t(i)], AL_BUFFER, ALint(buffer));
        al.sourcei(sources[size_t(i)], AL_LOOPING, AL_TRUE);
        al.sourcef(sources[size_t(i)], AL_PITCH, scene.pitch);
        al.source3f(sources[size_t(i)], AL_POSITION, x, y, z);
        al.sourcePlay(sources[size_t(i)]);
    }
    // Interleaved stereo: two floats per frame.
    std::vector<float> out(size_t(scene.block) * 2);
    // For 10 s at 48000 Hz in blocks of 1024 this is 468.75, truncated to 468 blocks.
    const long blocks = long(scene.seconds * scene.rate / scene.block);
    double begin = ThreadCpuSeconds();
    for (long b = 0; b < blocks; ++b) {
        al.render(device, out.data(), scene.block);
        *checksum += out[size_t(b % scene.block) * 2];
    }
    double spent = ThreadCpuSeconds() - begin;
    // Teardown runs in reverse of set-up: sources, buffer, context released and destroyed, then
    // the device closed.
    al.deleteSources(scene.voices, sources.data());
    al.deleteBuffers(1, &buffer);
    al.makeCurrent(nullptr);
    al.destroyContext(context);
    al.closeDevice(device);
    return spent;
}
