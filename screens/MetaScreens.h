#pragma once
// Registers the meta screens at start: the title (where the loading screen hands over), the routes
// "main" and the layer "header", the named screens for `tumblekit --screen`, and the sign-in that
// `--as IDENTITY` runs before a screen opens.

void registerMetaScreens();
