#pragma once
// The pictures the development server hands out for players and icons: a small portrait in a
// colour of its own for each name, so that rankings and pick lists show whose row is whose.

#include <string>

namespace tk::server {

// A PNG of kAvatarSize × kAvatarSize pixels: a head and shoulders on a coloured disc, the colour
// chosen by the key (the same key always gives the same picture).
constexpr int kAvatarSize = 96;
std::string avatarPng(const std::string& key);

} // namespace tk::server
