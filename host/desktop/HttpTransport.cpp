/*
 * Carries out the desktop's HTTP requests with libcurl: httpPost collects the answer in memory,
 * httpDownload streams it to disk. Both first put the address through checkAddress, which also
 * starts libcurl, so it has to come before the first curl_easy_init. Each call then makes its own
 * handle, sets the options of its method and passes a Sink to perform. That adds the shared limits
 * and checks, runs the transfer while writeBody fills the Sink, and turns the outcome into an
 * HttpResult. Failures come back as text in the result's error.
 */
#include "host/desktop/HttpTransport.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace host::desktop {
namespace {

// A transfer slower than this many bytes per second, for the low-speed time, fails.
constexpr long kLowSpeedBytesPerSecond = 16;

// libcurl's global setup has to happen once before other use; call_once also makes a second thread
// wait until the first has finished it.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Decides from the text alone, without a lookup. The names are compared exactly, so "localhost" in
// capitals is refused.
bool isLoopbackHost(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host == "localhost" || host == "::1") {
        return true;
    }
    // 127.0.0.0/8, written as exactly four decimal parts of 0 to 255: digits only (no sign, no
    // blank), no leading zero (which some resolvers read as octal). Anything else is a name that
    // would be asked of DNS.
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t start = at;
        unsigned value = 0;
        // At most three digits are read, so value stays below 1000 and cannot overflow. A fourth
        // digit is left at the cursor, where the dot check or the final length check refuses it.
        while (at < host.size() && host[at] >= '0' && host[at] <= '9' && at - start < 3) {
            value = value * 10 + unsigned(host[at] - '0');
            ++at;
        }
        std::size_t digits = at - start;
        // Refuses an empty part as in "127..1", a part such as 256, and "01"; a single "0" passes.
        if (digits == 0 || value > 255 || (digits > 1 && host[start] == '0')) {
            return false;
        }
        if (parts == 0 && value != 127) {
            return false;
        }
        ++parts;
        // A dot is required between parts but not after the fourth. "127.1" fails here, because
        // the text ends after two parts.
        if (parts < 4) {
            if (at >= host.size() || host[at] != '.') {
                return false;
            }
            ++at;
        }
    }
    // Text left over after the fourth part, such as a further label, makes it an ordinary host
    // name.
    return at == host.size();
}

// Where one transfer's body goes: to text or to file, whichever is set. It must outlive the
// transfer, since libcurl holds a plain pointer to it.
struct Sink {
    std::string* text = nullptr;
    std::FILE* file = nullptr;
    long limit = 0;
    long received = 0;
    bool tooLarge = false;
};

// libcurl calls this for each piece of the body; returning a count other than the piece's size
// aborts the transfer. A piece that would pass the limit is refused whole: with limit 100 and 90
// received, 10 more bytes are taken, 20 are not.
size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<Sink*>(userData);
    size_t bytes = size * count;
    if (sink->received + static_cast<long>(bytes) > sink->limit) {
        // Tells perform why the transfer stopped, as libcurl itself reports only a write error.
        sink->tooLarge = true;
        return 0;
    }
    sink->received += static_cast<long>(bytes);
    if (sink->text) {
        sink->text->append(data, bytes);
    } else if (sink->file && std::fwrite(data, 1, bytes, sink->file) != bytes) {
        return 0;
    }
    return bytes;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Runs the prepared transfer and judges it.
HttpResult perform(CURL* curl, const std::string& url, Sink& sink, const HttpLimits& limits) {
    HttpResult result;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect's target would not have gone through checkAddress. A 302 therefore ends the
    // transfer and is reported as an HTTP status error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.requestTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeSeconds);
    // Stops a transfer early when the server announces too large a size; writeBody counts the
    // bytes that really arrive, for answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl);
    // Read even after a failure; the status stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Tested before the general failure, which would otherwise describe writeBody's refusal as a
    // write error.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        // The buffer holds the more detailed message, but libcurl may leave it empty; the code's
        // standard text then stands in.
        result.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    return result;
}

} // namespace

// Returns the reason for a refusal, so an empty string means yes. The scheme must be written out,
// since the parser is given no flag to assume one.
std::string checkAddress(const std::string& url) {
    initialiseCurl();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return "not a valid address";
    }
    char* scheme = nullptr;
    char* hostName = nullptr;
    curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed.get(), CURLUPART_HOST, &hostName, 0);
    // A part that could not be read is null, which std::string must not be built from. It becomes
    // empty text, and an empty scheme ends in the last refusal.
    std::string schemeText = scheme ? scheme : "";
    std::string hostText = hostName ? hostName : "";
    curl_free(scheme);
    curl_free(hostName);
    if (schemeText == "https") {
        return {};
    }
    if (schemeText == "http") {
        return isLoopbackHost(hostText) ? std::string() : "plain http is allowed only to loopback addresses";
    }
    return "only http and https addresses are fetched";
}

HttpResult httpPost(const std::string& url, const std::string& body, const HttpLimits& limits) {
    if (std::string refusal = checkAddress(url); !refusal.empty()) {
        return {false, 0, {}, refusal};
    }
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return {false, 0, {}, "the HTTP client could not start"};
    }
    // libcurl keeps the list by pointer, so it has to live until perform returns.
    HeaderList headers(curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which otherwise measures the text up to its
    // first zero byte.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_COPYPOSTFIELDS, body.c_str());
    std::string answer;
    Sink sink{&answer, nullptr, limits.maxBodyBytes};
    HttpResult result = perform(curl.get(), url, sink, limits);
    // A failed request keeps its status and error but leaves body empty, so a partial or error
    // answer is not mistaken for a good one.
    if (result.ok) {
        result.body = std::move(answer);
    }
    return result;
}

HttpResult httpDownload(const std::string& url, const std::string& filePath, const HttpLimits& limits) {
    if (std::string refusal = checkAddress(url); !refusal.empty()) {
        return {false, 0, {}, refusal};
    }
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return {false, 0, {}, "the HTTP client could not start"};
    }
    // The picture folder may not exist yet on a fresh install.
    std::error_code ignored;
    // A failure here needs no handling of its own: without the folder, the fopen below fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(filePath).parent_path(), ignored);
    // The same folder keeps the rename within one file system, and filePath does not show a
    // half-written body.
    std::string partial = filePath + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        return {false, 0, {}, "cannot write " + filePath};
    }
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    Sink sink{nullptr, file, limits.maxBodyBytes};
    HttpResult result = perform(curl.get(), url, sink, limits);
    // Closing writes out the last buffered bytes, so a full disk may show only now. It must come
    // before the rename and count towards success.
    bool closed = std::fclose(file) == 0;
    if (result.ok && closed && std::rename(partial.c_str(), filePath.c_str()) == 0) {
        return result;
    }
    std::remove(partial.c_str());
    // The transfer went well but closing or renaming failed: the status is kept and the result
    // becomes an error.
    if (result.ok) {
        result = {false, result.status, {}, "cannot write " + filePath};
    }
    return result;
}

} // namespace host::desktop
