#include "server/HttpFront.h"

#include <sys/resource.h>

#include <utility> // before Asio: its coroutine header uses std::exchange without including it
// clang-format off
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on
#include <charconv>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace tk::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpFront::State {
    HttpLimits limits;
    PostHandler post;
    GetHandler get;
    TooLarge tooLarge;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
};

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;
// After refusing a body, what the client still sends is read and dropped for a moment, so closing
// the socket does not reset the connection before the refusal reaches the client.
constexpr std::size_t kDrainBytes = 1 << 20;
constexpr int kDrainSeconds = 1;

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpFront::State* state) : stream_(std::move(socket)), state_(state) {
        beast::error_code ignored;
        auto peer = stream_.socket().remote_endpoint(ignored);
        peer_ = ignored ? std::string() : peer.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ignored);
    }

    void start() { waitForRequest(); }

private:
    using Seconds = std::chrono::seconds;

    // A kept-alive connection waits for its next request's first byte under the idle deadline;
    // from that byte on, the header deadline runs.
    void waitForRequest() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(state_->limits.maxBodyBytes);
        if (buffer_.size() > 0)
            return readHeader();
        stream_.expires_after(Seconds(state_->limits.idleSeconds));
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, std::size_t n) {
                                    if (error)
                                        return self->close();
                                    self->buffer_.commit(n);
                                    self->readHeader();
                                });
    }

    void readHeader() {
        stream_.expires_after(Seconds(state_->limits.headerSeconds));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->afterHeader(error); });
    }

    // A body above the limit is refused; a malformed request is answered 400; a connection that
    // ended, failed or missed its deadline is closed.
    bool failed(beast::error_code error) {
        if (!error)
            return false;
        if (error == http::error::body_limit)
            refuseTooLarge();
        else if (error.category() == http::make_error_code(http::error::bad_target).category() &&
                 error != http::error::end_of_stream && error != http::error::partial_message)
            badRequest();
        else
            close();
        return true;
    }

    void afterHeader(beast::error_code error) {
        if (failed(error))
            return;
        if (parser_->is_done())
            return dispatch();
        stream_.expires_after(Seconds(state_->limits.bodySeconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (!self->failed(error))
                                 self->dispatch();
                         });
    }

    std::string path() const {
        const auto target = parser_->get().target();
        return std::string(target.substr(0, target.find('?')));
    }

    // The answer may come from another thread; it is written on the connection's own strand.
    HttpFront::Reply replier() {
        return [self = shared_from_this()](Answer answer) {
            asio::post(self->stream_.get_executor(),
                       [self, answer = std::move(answer)]() mutable { self->write(std::move(answer)); });
        };
    }

    void dispatch() {
        auto& request = parser_->get();
        keepAlive_ = request.keep_alive();
        version_ = request.version();
        if (request.method() == http::verb::post) {
            state_->post(path(), std::move(request.body()), peer_, replier());
        } else if (request.method() == http::verb::get) {
            state_->get(path(), replier());
        } else {
            write(Answer{405, "text/plain", "method not allowed\n"});
        }
    }

    void refuseTooLarge() {
        keepAlive_ = false;
        version_ = parser_->get().version();
        // The parser stops at the announced length, before the header counts as complete.
        std::size_t announced = state_->limits.maxBodyBytes + 1;
        const auto field = parser_->get()[http::field::content_length];
        if (!field.empty() && field.size() < 19 &&
            field.find_first_not_of("0123456789") == beast::string_view::npos)
            std::from_chars(field.data(), field.data() + field.size(), announced);
        write(state_->tooLarge(path(), announced));
    }

    void badRequest() {
        keepAlive_ = false;
        write(Answer{400, "text/plain", "bad request\n"});
    }

    void write(Answer answer) {
        response_.emplace(static_cast<http::status>(answer.status), version_ ? version_ : 11);
        response_->set(http::field::content_type, answer.contentType);
        response_->keep_alive(keepAlive_);
        response_->body() = std::move(answer.body);
        response_->prepare_payload();
        stream_.expires_after(Seconds(state_->limits.bodySeconds));
        http::async_write(stream_, *response_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error)
                                  return self->close();
                              if (!self->keepAlive_)
                                  return self->finish();
                              self->waitForRequest();
                          });
    }

    // Ends a connection the server closes: no more to send, and what still comes is dropped.
    void finish() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(Seconds(kDrainSeconds));
        drain();
    }

    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(64 * 1024),
                                [self = shared_from_this()](beast::error_code error, std::size_t n) {
                                    self->drained_ += n;
                                    if (error || self->drained_ > kDrainBytes)
                                        return self->close();
                                    self->drain();
                                });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    HttpFront::State* state_; // outlives every session: the I/O context inside it owns them
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    bool keepAlive_ = true;
    unsigned version_ = 11;
    std::size_t drained_ = 0;
};

void accept(HttpFront::State* state) {
    state->acceptor.async_accept(
        asio::make_strand(state->io), [state](beast::error_code error, tcp::socket socket) {
            if (!state->acceptor.is_open())
                return;
            if (error) {
                // Out of file descriptors (or memory): wait a moment instead of spinning; the
                // connection stays queued in the backlog meanwhile.
                state->acceptPause.expires_after(std::chrono::milliseconds(100));
                state->acceptPause.async_wait([state](beast::error_code) { accept(state); });
                return;
            }
            std::make_shared<Session>(std::move(socket), state)->start();
            accept(state);
        });
}

// Thousands of connections need thousands of descriptors: take the most the system allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

HttpFront::HttpFront(HttpLimits limits, PostHandler post, GetHandler get, TooLarge tooLarge)
    : state_(std::make_unique<State>()) {
    state_->limits = limits;
    state_->post = std::move(post);
    state_->get = std::move(get);
    state_->tooLarge = std::move(tooLarge);
}

HttpFront::~HttpFront() {
    stop();
}

int HttpFront::bind(const std::string& host, int port, std::string& error) {
    raiseDescriptorLimit();
    beast::error_code failure;
    const auto address = asio::ip::make_address(host, failure);
    if (failure) {
        error = "not an address: " + host;
        return -1;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), failure);
    // SO_REUSEADDR lets a restarted server bind while old connections linger in TIME_WAIT; it
    // does not let two servers listen on one port (that would need SO_REUSEPORT, left off).
    if (!failure)
        acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
    if (!failure)
        acceptor.bind(endpoint, failure);
    if (!failure)
        acceptor.listen(state_->limits.backlog, failure);
    if (failure) {
        error = failure == asio::error::address_in_use
                    ? "port " + std::to_string(port) + " on " + host +
                          " is already in use (another server runs there?)"
                    : "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
        beast::error_code ignored;
        acceptor.close(ignored);
        return -1;
    }
    accept(state_.get());
    return acceptor.local_endpoint().port();
}

void HttpFront::run() {
    std::vector<std::thread> helpers;
    for (int i = 1; i < state_->limits.threads; ++i)
        helpers.emplace_back([state = state_.get()] { state->io.run(); });
    state_->io.run();
    for (auto& helper : helpers)
        helper.join();
    beast::error_code ignored;
    state_->acceptor.close(ignored);
}

void HttpFront::stop() {
    state_->io.stop();
}

} // namespace tk::server
