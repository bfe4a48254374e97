#pragma once
// The play folder's screens and routes, registered once at start (the desktop program and the
// Android entry call this before the first screen opens): the screen table's names for
// `tumblekit --screen`, the routes other folders reach these screens by, and the layers they lend.

void registerPlayScreens();
