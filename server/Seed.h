#pragma once
// The demonstration world of `tumblekit-server seed`: development identities on both social
// networks with friends among them, guests, played weeks, matches in every situation, a running
// and a closed event, messages of every kind. server/README.md lists the identities.

#include <string>

#include "server/GameServer.h"

namespace tk::server {

// Fills an empty world; returns a summary, or an error text starting with "error:" when the
// database already holds the development identities.
std::string seedWorld(GameServer& server);

} // namespace tk::server
