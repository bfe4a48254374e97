// The HTTP front against clients that misbehave or come in crowds, over raw sockets on 127.0.0.1:
// slow headers, idle keep-alive connections, bursts, oversized bodies, and a second server on a
// taken port. Each case checks that an ordinary player is still answered meanwhile.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "ServerFixture.h"

namespace tk::server::testing {

namespace {

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& data) {
    for (size_t sent = 0; sent < data.size();) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string request(const std::string& path, const std::string& body) {
    return "POST /" + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Reads one answer (header and its Content-Length body), or what came before the connection closed
// or the budget ran out.
std::string readAnswer(int fd, int budgetMs = kClientSeconds * 1000) {
    std::string data;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    for (;;) {
        size_t headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            size_t at = data.find("Content-Length: ");
            if (at != std::string::npos && at < headerEnd &&
                data.size() >= headerEnd + 4 + std::stoul(data.substr(at + 16)))
                return data;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            return data;
        char chunk[4096];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return data;
        data.append(chunk, static_cast<size_t>(n));
    }
}

// Waits for the server to close the connection. The cases cut a connection after a 1 s deadline;
// the wait stays far below the 60 s an idle connection is kept, so only the deadline closes it.
constexpr int kCloseWaitMs = 20000;

bool closedByServer(int fd, int budgetMs = kCloseWaitMs) {
    pollfd waiting{fd, POLLIN, 0};
    char byte;
    return poll(&waiting, 1, budgetMs) == 1 && recv(fd, &byte, 1, 0) <= 0;
}

const std::string kOk = R"([{"key":"header","value":0})";

struct Sockets {
    std::vector<int> fds;
    ~Sockets() {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
};

} // namespace

class FrontTest : public ServerTest {
protected:
    // A player who logs in and is answered within the client's budget (5 s), as often as asked.
    void expectPlayerAnswered(int times) {
        httplib::Client client("127.0.0.1", server_->port());
        client.set_read_timeout(5);
        client.set_connection_timeout(5);
        for (int i = 0; i < times; ++i) {
            auto answer = client.Post("/user4/guest_login/", R"({"uid":"0"})", "application/json");
            ASSERT_TRUE(answer) << "request " << i << " not answered";
            EXPECT_EQ(answer->body.rfind(kOk, 0), 0u);
        }
    }
};

TEST_F(FrontTest, SlowHeadersAreCutAtTheirDeadlineAndStarveNobody) {
    startServer([](ServerConfig& config) { config.headerSeconds = 1; });
    // More dribbling clients than the front has threads, each with half a header.
    Sockets slow;
    for (int i = 0; i < 64; ++i) {
        slow.fds.push_back(connectTo(server_->port()));
        ASSERT_GE(slow.fds.back(), 0);
        ASSERT_TRUE(sendAll(slow.fds.back(), "POST /user4/guest_login/ HTTP/1.1\r\nHost: 127.0"));
    }
    expectPlayerAnswered(20);
    // Another byte does not buy more time: the header's deadline runs from its first byte.
    ASSERT_TRUE(sendAll(slow.fds[0], "."));
    EXPECT_TRUE(closedByServer(slow.fds[0]));
    EXPECT_TRUE(closedByServer(slow.fds[63]));
}

TEST_F(FrontTest, ThousandsOfIdleConnectionsAreHeldWhileOthersAreAnswered) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const int count = static_cast<int>(std::min<rlim_t>(2000, (limit.rlim_cur - 200) / 2));
    if (count < 1000)
        GTEST_SKIP() << "the descriptor limit (" << limit.rlim_cur << ") holds fewer than 1000 connections";
    Sockets idle;
    for (int i = 0; i < count; ++i) {
        idle.fds.push_back(connectTo(server_->port()));
        ASSERT_GE(idle.fds.back(), 0) << i;
    }
    // Some of them asked once and stay kept alive.
    for (int i = 0; i < count; i += 100) {
        ASSERT_TRUE(sendAll(idle.fds[i], request("user4/guest_login/", R"({"uid":"0"})")));
        EXPECT_NE(readAnswer(idle.fds[i]).find(kOk), std::string::npos) << i;
    }
    expectPlayerAnswered(20);
    // Every idle connection is still there and answers.
    for (int i = 50; i < count; i += 100) {
        ASSERT_TRUE(sendAll(idle.fds[i], request("user4/guest_login/", R"({"uid":"0"})")));
        EXPECT_NE(readAnswer(idle.fds[i]).find(kOk), std::string::npos) << i;
    }
}

TEST_F(FrontTest, ABurstOfConnectionsIsAnsweredInFull) {
    constexpr int kBurst = 500;
    Sockets burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.fds.push_back(connectTo(server_->port()));
        ASSERT_GE(burst.fds.back(), 0) << i;
        ASSERT_TRUE(sendAll(burst.fds.back(), request("user4/guest_login/", R"({"uid":"0"})")));
    }
    int answered = 0;
    for (int fd : burst.fds)
        answered += readAnswer(fd).find(kOk) != std::string::npos;
    EXPECT_EQ(answered, kBurst);
    expectPlayerAnswered(1);
}

TEST_F(FrontTest, ABodyAboveTheLimitIsRefusedBeforeItIsRead) {
    Sockets sockets;
    // Announced as 100 MB: the refusal comes back before a byte of the body is sent.
    sockets.fds.push_back(connectTo(server_->port()));
    ASSERT_TRUE(sendAll(sockets.fds[0], "POST /user4/guest_login/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Length: 104857600\r\n\r\n"));
    const std::string refused = readAnswer(sockets.fds[0]);
    EXPECT_NE(refused.find(R"([{"key":"header","value":-1002})"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Connection: close"), std::string::npos) << refused;
    EXPECT_TRUE(closedByServer(sockets.fds[0]));
    // Sent in chunks without a length: refused once the chunks pass the limit.
    sockets.fds.push_back(connectTo(server_->port()));
    std::string chunked =
        "POST /user4/guest_login/ HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        chunked += "1000\r\n" + std::string(4096, ' ') + "\r\n";
    ASSERT_TRUE(sendAll(sockets.fds[1], chunked));
    EXPECT_NE(readAnswer(sockets.fds[1]).find(R"({"key":"header","value":-1002})"), std::string::npos);
    // A body within the limit but slower than its deadline ends the connection.
    startServer([](ServerConfig& config) { config.bodySeconds = 1; });
    sockets.fds.push_back(connectTo(server_->port()));
    ASSERT_TRUE(sendAll(sockets.fds[2], "POST /user4/guest_login/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Length: 100\r\n\r\n{\"uid\""));
    EXPECT_TRUE(closedByServer(sockets.fds[2]));
    // A malformed request line is answered 400.
    sockets.fds.push_back(connectTo(server_->port()));
    ASSERT_TRUE(sendAll(sockets.fds[3], "NONSENSE\r\n\r\n"));
    EXPECT_EQ(readAnswer(sockets.fds[3]).rfind("HTTP/1.1 400", 0), 0u);
    expectPlayerAnswered(1);
}

TEST_F(FrontTest, ASecondServerOnATakenPortFailsToStart) {
    ServerConfig second = config_;
    second.port = server_->port();
    GameServer other(second);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(other.bind(), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("already in use"), std::string::npos) << log;
    expectPlayerAnswered(1);
}

} // namespace tk::server::testing
