/*
 * Turns a URL path from the game's web view into a complete Answer. renderPage splits the path
 * into parts, tries the branches from top to bottom and ends in a 404 when none matches. Text
 * pages go through html, which builds the shared frame, while pictures come from avatarPng as raw
 * bytes. Nothing is kept between calls, and the database is read just for the invitation page, to
 * check that the player exists.
 */
#include "server/Pages.h"

#include <vector>

#include "server/Avatar.h"
#include "server/Json.h"
#include "server/Players.h"

namespace tk::server {

namespace {

// Empty parts are dropped, so leading, trailing and doubled slashes make no difference:
// "/user4//invitation/7/" gives user4, invitation, 7. A path of slashes alone gives an empty list.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The title is escaped here, but body goes in as raw HTML, so callers must escape anything
// variable they put into it.
Answer html(const std::string& title, const std::string& body) {
    return Answer{200, "text/html; charset=utf-8",
                  "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                  "content=\"width=device-width\"><title>" +
                      escapeHtml(title) +
                      "</title><style>body{font-family:sans-serif;margin:2em;color:#321}"
                      "h1{font-size:1.4em}</style></head><body><h1>" +
                      escapeHtml(title) + "</h1>" + body + "</body></html>\n"};
}

Answer notFound() {
    return Answer{404, "text/plain", "not found\n"};
}

// The title passes through escapeHtml when shown; text is ready-made HTML and is sent as it
// stands.
struct Document {
    const char* stem;
    const char* title;
    const char* text;
};

// A stem is the file name without its language suffix and ".html". It must not end in an
// underscore and a further word, since renderPage cuts that off before comparing.
const Document kDocuments[] = {
    {"notice", "News", "<p>Welcome to the development server. A weekly ranking closes every Monday.</p>"},
    {"agreement", "Terms of Use", "<p>This development build is for testing only.</p>"},
    {"privacy", "Privacy Policy", "<p>The development server stores play data on this machine only.</p>"},
    {"commercial", "Commercial Transactions", "<p>No real payments are made in the development build.</p>"},
    {"settlement", "Payment Services", "<p>Pearls bought here are simulated.</p>"},
    {"limit", "Spending Limits", "<p>The development store has no limits.</p>"},
    {"help", "Help", "<p>Match three blocks of one colour. Lines of four and five make special blocks.</p>"},
    {"support", "Requirements", "<p>Any desktop with the development build, or an Android phone.</p>"},
    {"credit", "Credits", "<p>Made by the Tumblekit team.</p>"},
    {"info03", "Event Rules",
     "<p>Every play during an event earns event points; the best collectors win.</p>"},
};

} // namespace

// Works character by character in one pass, so the ampersands it writes are not escaped again:
// "a<b" becomes "a&lt;b". Both kinds of quote are replaced too, which lets the result stand inside
// a quoted attribute.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

Answer renderPage(Database& db, const std::string& path, const std::string& baseUrl) {
    auto parts = splitPath(path);
    if (parts.empty())
        return html("Tumblekit development server",
                    "<p>POST API requests to " + escapeHtml(baseUrl) + "PATH.</p>");
    // The uid is echoed from the path without a player lookup, hence the escaping below. A path
    // without a third part shows "?".
    if (parts.size() >= 2 && parts[0] == "user4" && parts[1] == "promotion_output") {
        std::string uid = parts.size() > 2 ? parts[2] : "?";
        return html("Thank you for playing!",
                    "<p>Player " + escapeHtml(uid) + ": ten plays done. Keep tumbling for more pearls.</p>");
    }
    // The uid must parse as a number and belong to a stored player; otherwise the answer is 404
    // and no code is shown. The code needs no escaping because invitationCode builds it from the
    // number.
    if (parts.size() >= 3 && parts[0] == "user4" && parts[1] == "invitation") {
        int64_t uid = 0;
        if (!parseDecimal(parts[2], uid) || !loadPlayer(db, uid))
            return notFound();
        return html(
            "Invite your friends",
            "<p>Your invitation code:</p><p style=\"font-size:2em;letter-spacing:.2em\">" +
                invitationCode(uid) +
                "</p><p>A friend who enters it after the first sign-in earns both of you pearls.</p>");
    }
    // The path's last five characters hold no slash, so they all lie in the last part and the
    // subtraction below cannot underflow. Folders between "document" and the file name are
    // ignored.
    if (parts[0] == "document" && path.size() > 5 && path.substr(path.size() - 5) == ".html") {
        std::string stem = parts.back().substr(0, parts.back().size() - 5);
        // Cuts at the last underscore only, so "info03_ja" gives "info03" and a name without an
        // underscore stays whole.
        if (auto underscore = stem.rfind('_'); underscore != std::string::npos)
            stem = stem.substr(0, underscore); // notice_ja -> notice
        for (const auto& document : kDocuments)
            if (stem == document.stem)
                return html(document.title, document.text);
        return notFound();
    }
    if ((parts[0] == "Images" || parts[0] == "pic") && path.size() > 4 &&
        path.substr(path.size() - 4) == ".png") {
        // The whole path is passed on, not just the file name. An empty result means that no
        // picture was made and becomes a 500 rather than an empty image.
        std::string picture = avatarPng(path);
        if (picture.empty())
            return Answer{500, "text/plain", "the picture could not be made\n"};
        return Answer{200, "image/png", std::move(picture)};
    }
    return notFound();
}

} // namespace tk::server
