#pragma once
// The desktop's HTTP client over libcurl: one blocking transfer per call, run on the desktop
// host's worker thread. Peer and host verification are always on; plain http is allowed only to
// loopback addresses; redirects are not followed (an answer of another status than 2xx fails);
// every transfer has a connect time-out, a total time-out, a low-speed limit and a maximum body.

#include <string>

namespace host::desktop {

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long requestTimeoutMs = 30000;
    long lowSpeedTimeSeconds = 15;
    long maxBodyBytes = 8 * 1024 * 1024;
    // A CA bundle to verify the server with; empty uses the system's.
    std::string caFile;
};

struct HttpResult {
    bool ok = false;
    long status = 0;
    std::string body;
    // Why the transfer failed; empty when ok.
    std::string error;
};

// Empty when the address may be fetched, else why not.
std::string checkAddress(const std::string& url);

// POSTs the body as application/json. The answer's body is returned unchanged.
HttpResult httpPost(const std::string& url, const std::string& body, const HttpLimits& limits);
// GETs the address into the file (written to a temporary beside it and renamed on success).
HttpResult httpDownload(const std::string& url, const std::string& filePath, const HttpLimits& limits);

} // namespace host::desktop
