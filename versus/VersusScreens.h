#pragma once
// Registers the versus folder's routes and screens at start.

void registerVersusScreens();
