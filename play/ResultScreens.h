#pragma once
// The result chain and the option menu in the screen table, the route a saved play takes to
// its result ("result") and the option menu as the layer "option".
//
// Each result screen opened alone first plays for real: a play without items is started and
// saved with a score on the server of the signed-in player, and the answer fills the result
// model, as after any play; then the screen named opens instead of the chain's first.

void registerResultScreens();
