#include "engine/backend/SdlBackend.h"

namespace engine {

void installSdlBackend() {
    setImageCodec(&sdlImageCodec());
    setFontLibrary(&sdlFontLibrary());
}

namespace {

// Runs while the program starts, before main() and before any thread decodes. The engine's
// registries are constant-initialised pointers, so the order of start-up objects does not matter.
const bool installedAtStart = (installSdlBackend(), true);

} // namespace

} // namespace engine

// tk_engine_sdl asks the linker to keep this symbol (and so this file, with the installation
// above) in every program that links the library, though nothing calls it.
extern "C" void tk_engine_sdl_backend() {}
