#include "runner/graphics/gl/GLDriverResidency.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

// Parts of the name of every library that belongs to the GL driver stack.
constexpr const char* kDriverNameParts[] = {"/dri/", "mesa", "libgallium", "libLLVM", "libglapi", "libGLX",
                                            "libEGL", "libGLdispatch", "libOpenGL"};

bool IsDriverLibrary(const char* path)
{
    for (const char* part : kDriverNameParts)
        if (std::strstr(path, part) != nullptr) return true;
    return false;
}

int PinIfDriver(dl_phdr_info* info, size_t, void*)
{
    const char* path = info->dlpi_name;
    if (path == nullptr || path[0] == '\0' || !IsDriverLibrary(path)) return 0;
    // Already loaded: this only marks the library never to be unloaded; the
    // extra reference it takes is never dropped on purpose.
    dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

}  // namespace

void GLDriver_KeepResident() { dl_iterate_phdr(PinIfDriver, nullptr); }
