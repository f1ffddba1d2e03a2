/*
 * Checks the remote configuration fetcher: which addresses it accepts, how it ends when a server
 * is silent or gone, and how its settings load. A fetch begins with Start and is then polled with
 * Take, which returns nothing until an outcome is ready. The connections made here go to loopback
 * ports, so no outside server is needed.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/desktop/CurlRemoteConfig.h"

namespace quillow {
namespace {

// Polls as the frame loop does until the fetch ends, at most `limit` of real time.
std::optional<RemoteFetch> PollUntilDone(CurlRemoteConfig& fetcher,
                                         std::chrono::seconds limit = std::chrono::seconds(20)) {
    // The steady clock does not jump when the system time is changed, so the limit holds.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto outcome = fetcher.Take()) {
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Empty means that the limit passed without an outcome, which callers treat as a failure.
    return std::nullopt;
}

// A local port that takes connections into its backlog and never answers.
class SilentServer {
  public:
    // Port 0 lets the system pick a free port, and getsockname reads back which one. Nothing calls
    // accept: the system completes the connection from the backlog, so a client connects and then
    // waits for an answer that never comes.
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(CurlRemoteConfigTest, AddressesOtherThanHttpsAreRefusedWithoutAnyTransfer) {
    for (const char* url :
         {"", "http://127.0.0.1/config.json", "file:///etc/passwd", "ftp://example.invalid/x"}) {
        CurlRemoteConfig fetcher(url, 1.0);
        // A refused address produces its outcome inside Start, so Take needs no polling here.
        fetcher.Start();
        EXPECT_FALSE(fetcher.running()) << url;
        const auto outcome = fetcher.Take();
        ASSERT_TRUE(outcome.has_value()) << url;
        EXPECT_FALSE(outcome->ok) << url;
        EXPECT_FALSE(outcome->error.empty()) << url;
        EXPECT_FALSE(fetcher.Take().has_value()) << "an outcome is handed out once";
    }
}

TEST(CurlRemoteConfigTest, ASilentServerEndsInTheTimeLimitWhilePollingNeverWaits) {
    SilentServer server;
    // The half-second limit is far below the helper's 20 seconds, so an outcome shows that the
    // fetcher's own limit ended the transfer.
    CurlRemoteConfig fetcher("https://127.0.0.1:" + std::to_string(server.port()) + "/c.json", 0.5);
    fetcher.Start();
    EXPECT_TRUE(fetcher.running());
    EXPECT_FALSE(fetcher.Take().has_value()) << "the first poll comes back at once, unfinished";
    const auto outcome = PollUntilDone(fetcher);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(fetcher.running());
}

TEST(CurlRemoteConfigTest, AClosedPortIsAFailedFetch) {
    int port = 0;
    {
        // The inner block closes the socket again, leaving a port number that was free a moment
        // ago and has no listener.
        SilentServer closed;
        port = closed.port();
    }
    CurlRemoteConfig fetcher("https://127.0.0.1:" + std::to_string(port) + "/c.json", 5.0);
    fetcher.Start();
    const auto outcome = PollUntilDone(fetcher);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok);
    EXPECT_FALSE(outcome->error.empty());
}

TEST(CurlRemoteConfigTest, TheGameDataNamesAnHttpsAddressAndATimeLimit) {
    CurlRemoteConfig::Settings settings;
    const auto error = CurlRemoteConfig::LoadSettings(QUILLOW_TESTS_DIR "/../data", &settings);
    ASSERT_FALSE(error.has_value()) << *error;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(settings.url.rfind("https://", 0), 0u);
    EXPECT_GT(settings.timeoutSeconds, 0.0);
    CurlRemoteConfig::Settings none;
    EXPECT_TRUE(CurlRemoteConfig::LoadSettings("/no/such/folder", &none).has_value());
}

}  // namespace
}  // namespace quillow
