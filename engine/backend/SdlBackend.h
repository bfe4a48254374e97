#pragma once
// The SDL side of the engine's image files and fonts (SDL_image, SDL_ttf). Linking tk_engine_sdl
// installs both before main() runs (see SdlBackend.cpp), so every program and test that links it
// decodes pictures and draws text for real; the engine alone loads pictures as sizes only and
// measures text approximately.

#include "engine/render/ImagePixels.h"
#include "engine/render/TrueTypeFont.h"

namespace engine {

const ImageCodec& sdlImageCodec();
const FontLibrary& sdlFontLibrary();

// Installs the codec and the font library (again, after a test put other ones in).
void installSdlBackend();

} // namespace engine
