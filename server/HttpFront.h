#pragma once
// The server's HTTP/1.1 front: event-driven on Boost.Asio with Boost.Beast's parser, a few I/O
// threads for any number of connections. An idle kept-alive connection costs a socket and a
// buffer, never a thread, so thousands of them starve nobody. Each request has deadlines: its
// header must arrive within the header deadline (a client sending a byte now and then is closed),
// its body within the body deadline, and a body announced above the limit is refused before a
// byte of it is read. The port is taken exclusively: a second server on it fails to bind.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tk::server {

struct Answer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

struct HttpLimits {
    std::size_t maxBodyBytes = 65536;
    int headerSeconds = 10; // from the request's first byte to the end of its header
    int bodySeconds = 10;   // to read the body, and to write the answer
    int idleSeconds = 60;   // a kept-alive connection waits this long for its next request
    int backlog = 4096;     // connections the kernel queues before they are accepted
    int threads = 4;
};

class HttpFront {
public:
    // Called on an I/O thread; the answer may be given later, from any thread, through reply.
    using Reply = std::function<void(Answer)>;
    using PostHandler =
        std::function<void(const std::string& path, std::string body, const std::string& peer, Reply reply)>;
    using GetHandler = std::function<void(const std::string& path, Reply reply)>;
    // The answer of a body refused as too large, before it is read.
    using TooLarge = std::function<Answer(const std::string& path, std::size_t announced)>;

    HttpFront(HttpLimits limits, PostHandler post, GetHandler get, TooLarge tooLarge);
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;
    ~HttpFront();

    // Binds and listens; returns the port (a free one for port 0), or -1 with the reason.
    int bind(const std::string& host, int port, std::string& error);
    // Answers until stop(), on the limits' threads plus the calling one.
    void run();
    void stop();

private:
public:
    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace tk::server
