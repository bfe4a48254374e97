#pragma once
// The screen atlas: every screen of the --screen table photographed in portrait and landscape and
// in each language the game speaks, against a development server started on a fresh seed world,
// with an index.html contact sheet that names each picture and lists the texts that do not fit.

#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace tk::desktop {

struct AtlasOptions {
    std::string folder;
    // The development server's program; empty: the one built beside this program.
    std::string serverProgram;
    // This program (each picture is taken by a run of its own, so no screen sees another's state).
    std::string program;
};

// Writes the pictures and the sheet; returns the exit code (problems with texts do not fail it).
int runAtlas(const AtlasOptions& options);

// What is wrong with the texts of a scene as drawn in a window of this size: a text longer than
// its box, a text running off the screen (what a clipping scroll view cuts away is not drawn, so
// a row scrolled out of its list's view does not count), a character its bitmap font has no glyph for. One
// line each, naming the text.
std::vector<std::string> textProblems(engine::Node* scene, const engine::Size& window);

} // namespace tk::desktop
