#pragma once
// The small pages the game opens in its web view or browser: promotion, invitation, the documents
// (notice, agreement, privacy, help, ...) and the placeholder pictures of the development world.

#include <string>

#include "server/Database.h"
#include "server/GameServer.h"

namespace tk::server {

Answer renderPage(Database& db, const std::string& path, const std::string& baseUrl);

// Escapes text for HTML.
std::string escapeHtml(const std::string& text);

} // namespace tk::server
