#pragma once
// Header codes of the server's answers. The positive 19xx and 4901 codes and the negative -2000,
// -5000, -8000 and -9999 are the ones the client reacts to; the -10xx codes are this server's own
// refusals of requests it cannot take (the client treats them as failures).

namespace tk::server {

constexpr int kOk = 0;
constexpr int kNoMilk = 1901;
constexpr int kNoPearls = 1902;
constexpr int kMilkCap = 1903;
constexpr int kMilkAlreadySent = 1904;
constexpr int kPearlCap = 1905;
constexpr int kNoRandomOpponent = 4901;
constexpr int kMaintenance = -2000;
constexpr int kNothing = -5000;      // nothing to show or not possible for this player
constexpr int kTokenExpired = -8000; // Google+ access token older than its lifetime
constexpr int kRefused = -9999;      // wrong credentials, a play not started, a score out of reach
constexpr int kBadRequest = -1000;   // malformed JSON, missing or mistyped parameter
constexpr int kUnknownPath = -1001;
constexpr int kBodyTooLarge = -1002;
constexpr int kServerError = -1003;
constexpr int kUnknownPlayer = -1004;
constexpr int kForbidden = -1005; // an admin path from a non-loopback peer

} // namespace tk::server
