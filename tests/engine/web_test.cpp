/*
 * Runs the web client against an HTTP server in the same process, listening on a loopback port, so
 * that bodies, delays and lengths are under the tests' control. Each test gets its own fixture
 * with a fresh server thread; the test thread starts requests, drives them by calling Poll, mostly
 * through PollUntil, and then inspects the finished request. Handlers run on the server's threads
 * and share a mutex, a gate and the recorded form fields with the test. Routes that hold an answer
 * back wait on that gate until Release opens it or 5 seconds pass. Helpers ahead of the fixture
 * build a highly compressed body and find a port that refuses connections.
 */
#include "engine/core/log.h"
#include "engine/io/web.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// The length is passed explicitly because the data holds zero bytes; without it the string would
// end at the first one. It must be updated whenever the literal changes.
const std::string PNG_BYTES = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\x0aIDATx\x9c\x63\0\x01\0\0\x05\0\x01\x0d\x0a\x2d\xb4\0\0\0\0IEND\xae\x42\x60\x82",
    67);
// Starts and ends with a zero byte and has another inside, so a body that passes through a C
// string anywhere on the way comes out visibly short. The 10 counts those zeros but not the
// literal's own terminator.
const std::string BINARY_BYTES = std::string("\0\x01\xff\x7f\0zero\0", 10);
// The /progress body is two of these. The first goes out at once and the second waits for the
// gate, so progress can rise to 64 KiB of 128 KiB, or 0.5, and no further until Release.
constexpr std::size_t PROGRESS_HALF = 64 * 1024;
// Serves as body size and as cap: a cap of exactly this many bytes must let the body through, and
// one byte less must fail it.
constexpr std::size_t LARGE_BODY = 4 * 1024 * 1024;
// The + 1 is the single literal GzipOfZeros writes first, and 130000 is the number of 258-byte
// copies that follow it. With another remainder the stream would unpack to fewer bytes than its
// trailer states.
constexpr std::size_t BOMB_BODY = 258 * 130000 + 1; // what the compressed body unpacks to: 32 MiB
// One Poll's budget plus the one piece of curl's that may overshoot it.
constexpr std::size_t POLL_BOUND = WebClient::POLL_BODY_BYTES + 16 * 1024;

// Computes the checksum that the gzip trailer needs, without building the 32 MiB buffer. The usual
// table step indexes with (crc ^ byte) & 0xff; as each byte here is zero, the xor drops out and
// only the length matters.
std::uint32_t Crc32OfZeros(std::size_t size)
{
    // Entry i is the effect of shifting the byte i out of the register, one bit at a time, lowest
    // bit first.
    std::uint32_t table[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    // The register starts with all bits set and is inverted at the end. Starting from zero, a run
    // of zero bytes would leave it at zero whatever its length.
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[crc & 0xffu] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// A gzip stream of `size` zero bytes (one more than a multiple of 258), about 160 times smaller: one
// fixed-code deflate block of a literal and copies of 258 bytes at distance 1.
std::string GzipOfZeros(std::size_t size)
{
    // The fixed ten-byte gzip header. The length is explicit because of the zero bytes in it.
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    unsigned bits = 0;
    int count = 0;
    // Bits collect in `bits` until a byte is full. Between calls `count` is at most 7, so the
    // shift stays well inside the word for the short lengths used here.
    auto put = [&](unsigned value, int length) { // least significant bit first
        bits |= value << count;
        count += length;
        for (; count >= 8; count -= 8, bits >>= 8)
            out += static_cast<char>(bits & 0xff);
    };
    // Feeds the code to put one bit at a time from the top, which reverses it relative to put's
    // own order: 0x30 in 8 bits goes out as 0, 0, 1, 1, 0, 0, 0, 0.
    auto code = [&](unsigned value, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1);      // the last block
    put(1, 2);      // fixed codes
    code(0x30, 8);  // literal 0
    // n counts the bytes produced so far, beginning with the literal. For size 259 the loop runs
    // once, 1 + 258; for BOMB_BODY it runs 130000 times at 13 bits a copy, about 211 KB in all.
    for (std::size_t n = 1; n + 258 <= size; n += 258) {
        code(0xc5, 8); // length 258
        code(0, 5);    // distance 1
    }
    code(0, 7); // end of block
    // Seven zero bits complete any byte already begun. Whatever is left over is only zero padding
    // and is dropped, so the trailer starts on a byte boundary.
    put(0, 7);  // to a whole byte
    // The trailer is the checksum of the unpacked data followed by its length, each as four bytes
    // with the lowest first. An unpacker compares both with what it produced, so they must
    // describe the zeros and not the compressed bytes.
    for (std::uint32_t word : {Crc32OfZeros(size), static_cast<std::uint32_t>(size)})
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((word >> (8 * i)) & 0xffu);
    return out;
}

// Polls until the predicate holds or the bound runs out; answers the number of polls made.
int PollUntil(WebClient& client, const std::function<bool()>& done, std::chrono::milliseconds bound = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    int polls = 0;
    while (!done() && std::chrono::steady_clock::now() < end) {
        client.Poll();
        ++polls;
        // Tested again so that no sleep follows the poll that finished the work. The short sleep
        // otherwise gives the server's threads time to run.
        if (!done())
            std::this_thread::sleep_for(1ms);
    }
    return polls;
}

// A port on which nothing listens: bound, read back, closed.
int ClosedPort()
{
    // The port in the zeroed address is 0, which makes bind choose a free one. getsockname then
    // writes the choice back into the same structure, in network byte order.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Owns the client, the server and the state they share. `released` starts false for every test and
// is not set back within one, so after Release the gated routes no longer wait. The handlers
// capture `this`, so the server thread must be joined before the members go away; TearDown sees to
// that.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One request per connection: the server closes it after the answer instead of keeping a
        // worker waiting for another request.
        server.set_keep_alive_max_count(1);
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello web", "text/plain");
        });
        server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BINARY_BYTES, "application/octet-stream");
        });
        server.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(PNG_BYTES, "image/png");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Keeps the client without even a status line. Waiting on a predicate means that a Release
        // which came before the request still counts, and the 5 second limit keeps a failed test
        // from blocking the server for good.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            gate.wait_for(lock, 5s, [this] { return released; });
            res.set_content("too late", "text/plain");
        });
        server.Get("/to-text", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.Get("/progress", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with a growing offset until the declared length is
            // reached. At offset 0 it writes the first half straight away; at offset 65536 it
            // waits for the gate before writing the second.
            res.set_content_provider(2 * PROGRESS_HALF, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= PROGRESS_HALF) {
                                             std::unique_lock lock(mutex);
                                             gate.wait_for(lock, 5s, [this] { return released; });
                                         }
                                         const std::string half(PROGRESS_HALF, 'x');
                                         sink.write(half.data(), half.size());
                                         return true;
                                     });
        });
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(LARGE_BODY, 'x'), "application/octet-stream");
        });
        server.Get("/held-large", [this](const httplib::Request&, httplib::Response& res) {
            // The headers go out at once; the body waits for the test.
            res.set_content_provider(LARGE_BODY, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::unique_lock lock(mutex);
                                         gate.wait_for(lock, 5s, [this] { return released; });
                                         const std::string piece(64 * 1024, 'x');
                                         // The min keeps the last write within the declared
                                         // length, should LARGE_BODY stop being a multiple of the
                                         // piece size.
                                         sink.write(piece.data(), std::min(piece.size(), LARGE_BODY - offset));
                                         return true;
                                     });
        });
        server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Chunked: no length tells the client what is coming.
            res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
                const std::string piece(64 * 1024, 'x');
                sink.write(piece.data(), piece.size());
                // Ends the stream a little past 64 MiB, far above the cap the test sets, so a
                // client that ignored its cap would still finish instead of reading forever.
                if (offset > 64 * 1024 * 1024)
                    sink.done();
                return true;
            });
        });
        server.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // Built on the first request and kept for the whole run, as the checksum alone walks
            // over 32 MiB of zeros.
            static const std::string bomb = GzipOfZeros(BOMB_BODY);
            res.set_content(bomb, "application/octet-stream");
        });
        server.Get("/gzip-length", [](const httplib::Request&, httplib::Response& res) {
            // Claims a compressed length far over the cap; nothing of it is sent.
            res.set_header("Content-Encoding", "gzip");
            res.set_content_provider(64 * 1024 * 1024, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        });
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads these strings on its own,
            // so both sides take the mutex.
            std::lock_guard lock(mutex);
            formMessage = req.get_param_value("message");
            formMail = req.get_param_value("mail");
            formContentType = req.get_header_value("Content-Type");
            res.set_content("thanks", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known to Url and connections can
        // queue before the accept loop runs.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // NOTE: stop() before the accept loop runs is lost and the join in TearDown would hang.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!server.is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server.is_running());
    }

    void TearDown() override
    {
        // The gate must open first. A handler still waiting on it would otherwise hold up the join
        // until its 5 seconds ran out.
        Release();
        server.stop();
        serverThread.join();
        // Reachability is static and outlives the fixture, so a test that left it offline would
        // make later ones fail.
        WebClient::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    void Release()
    {
        {
            // The flag changes under the mutex so that a handler cannot test it, miss the change
            // and then go to sleep past the notification.
            std::lock_guard lock(mutex);
            released = true;
        }
        gate.notify_all();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    WebClient client;
    httplib::Server server;
    std::thread serverThread;
    int port = 0;

    std::mutex mutex;
    std::condition_variable gate;
    bool released = false;
    std::string formMessage, formMail, formContentType;
};

TEST_F(WebClientTest, GetsEachKindOfBody)
{
    // The start functions hide which getter is called, so all kinds go through the same checks.
    struct Case {
        const char* path;
        std::function<WebRequestPtr(WebClient&, std::string)> start;
        WebRequestKind kind;
        std::string body;
    };
    const Case cases[] = {
        {"/text", [](WebClient& c, std::string u) { return c.GetText(u); }, WebRequestKind::Text, "hello web"},
        {"/bytes", [](WebClient& c, std::string u) { return c.GetBytes(u); }, WebRequestKind::Bytes, BINARY_BYTES},
        {"/image.png", [](WebClient& c, std::string u) { return c.GetImage(u); }, WebRequestKind::Image, PNG_BYTES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = c.start(client, Url(c.path));
        EXPECT_FALSE(request->isDone()) << "completes only inside Poll";
        PollUntil(client, [&] { return request->isDone(); });
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->responseCode, 200);
        EXPECT_EQ(request->error, "");
        EXPECT_FALSE(request->isNetworkError());
        EXPECT_FALSE(request->isHttpError());
        EXPECT_EQ(request->kind(), c.kind);
        EXPECT_EQ(request->url, Url(c.path));
        // The sizes must match before the comparison below, which takes its length from the
        // request and would read past the end of a shorter expected body.
        ASSERT_EQ(request->bytes().size(), c.body.size());
        EXPECT_TRUE(std::equal(request->bytes().begin(), request->bytes().end(),
                               reinterpret_cast<const std::uint8_t*>(c.body.data())));
        EXPECT_EQ(request->text(), c.body);
        EXPECT_EQ(request->progress(), 1.f);
    }
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, NotFoundIsAnHttpErrorThatKeepsItsBody)
{
    // An answer with an error status is still a complete transfer: it sets `error` and counts as
    // an HTTP error, not a network error, and the body stays readable.
    auto request = client.GetText(Url("/missing"));
    PollUntil(client, [&] { return request->isDone(); });
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->responseCode, 404);
    EXPECT_TRUE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_NE(request->error, "");
    EXPECT_EQ(request->text(), "not here");
}

TEST_F(WebClientTest, SilentServerTimesOutWithoutBlockingPoll)
{
    // Both ways of setting the timeout: on the request and on the client.
    for (bool perRequest : {true, false}) {
        SCOPED_TRACE(perRequest ? "per-request timeout" : "client timeout");
        // A client of its own for each pass, so the timeout set in one cannot carry over into the
        // other.
        WebClient local;
        if (!perRequest)
            local.SetTimeout(0.3f);
        auto request = perRequest ? local.GetText(Url("/slow"), 0.3f) : local.GetText(Url("/slow"));
        int completions = 0;
        request->OnCompleted([&](AsyncOperation&) { ++completions; });

        local.Poll();
        // Had Poll waited for the transfer, the request would be over by now: the server holds
        // its answer for seconds.
        EXPECT_FALSE(request->isDone());
        const int polls = PollUntil(local, [&] { return request->isDone(); });
        ASSERT_TRUE(request->isDone());
        // More than one poll shows that Poll kept returning while the request was pending. The 0.3
        // second timeout lies well below both the server's 5 second hold and PollUntil's bound, so
        // it is what ends the request.
        EXPECT_GT(polls, 1);
        EXPECT_TRUE(request->isNetworkError());
        EXPECT_NE(request->error, "");
        EXPECT_EQ(request->responseCode, 0);
        // Further polls must not run the completion callback again for a request that is over.
        for (int i = 0; i < 5; ++i)
            local.Poll();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(local.activeCount(), 0);
    }
}

TEST_F(WebClientTest, RefusedConnectionIsANetworkError)
{
    auto request = client.GetText("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    PollUntil(client, [&] { return request->isDone(); });
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_NE(request->error, "");
}

TEST_F(WebClientTest, AbortCompletesOnceAndAtOnce)
{
    auto request = client.GetText(Url("/slow"));
    int completions = 0;
    request->OnCompleted([&](AsyncOperation&) { ++completions; });
    // Starts the transfer, so that Abort below hits a request in progress.
    client.Poll();
    ASSERT_FALSE(request->isDone());

    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_EQ(request->error, "Request aborted");
    EXPECT_EQ(client.activeCount(), 0);

    // Aborting a finished request must change nothing, and later polls must not report it a second
    // time.
    request->Abort();
    for (int i = 0; i < 5; ++i)
        client.Poll();
    EXPECT_EQ(completions, 1);
}

TEST_F(WebClientTest, OnlyHttpAddressesAreFetched)
{
    for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/hostname", "", "http:/one-slash", "javascript:x",
                            "127.0.0.1/text"}) {
        SCOPED_TRACE(url);
        // Created anew in each pass, so the count of 1 belongs to this address alone.
        LogCapture log;
        auto request = client.GetText(url);
        EXPECT_TRUE(request->isDone()) << "refused at once, without a Poll";
        EXPECT_TRUE(request->isNetworkError());
        EXPECT_NE(request->error, "");
        EXPECT_EQ(request->text(), "");
        EXPECT_EQ(log.Count("not an http(s) address"), 1);
        EXPECT_EQ(client.activeCount(), 0);
    }
    // Scheme case does not matter.
    auto request = client.GetText("HTTP://127.0.0.1:" + std::to_string(port) + "/text");
    PollUntil(client, [&] { return request->isDone(); });
    EXPECT_EQ(request->text(), "hello web");
}

TEST_F(WebClientTest, RedirectsAreFollowedOnlyToHttp)
{
    auto followed = client.GetText(Url("/to-text"));
    auto refused = client.GetText(Url("/to-file"));
    // Both requests are in flight on one client and advance through the same polls; the refusal of
    // one must not disturb the other.
    PollUntil(client, [&] { return followed->isDone() && refused->isDone(); });
    ASSERT_TRUE(followed->isDone() && refused->isDone());
    EXPECT_EQ(followed->responseCode, 200);
    EXPECT_EQ(followed->text(), "hello web");

    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_NE(refused->error, "");
    EXPECT_NE(refused->responseCode, 200);
}

TEST_F(WebClientTest, FormPostDeliversEveryFieldIntact)
{
    // Full of characters that form encoding gives a meaning: a bare & would end the field, = would
    // split it, and + would arrive as a space. Line breaks and % must survive too.
    const std::string message = "Great game & more = fun?\n\n\nApp Name - Demo\nDevice Model - PC (x86_64) 100%";
    const std::string mail = "someone+tag@example.com";
    auto request = client.PostForm(Url("/form"), {{"message", message}, {"mail", mail}});
    PollUntil(client, [&] { return request->isDone(); });
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->responseCode, 200);
    EXPECT_EQ(request->kind(), WebRequestKind::Form);
    EXPECT_EQ(request->text(), "thanks");
    std::lock_guard lock(mutex);
    EXPECT_EQ(formMessage, message);
    EXPECT_EQ(formMail, mail);
    EXPECT_EQ(formContentType, "application/x-www-form-urlencoded");
}

TEST_F(WebClientTest, ProgressRisesWhileTheBodyArrives)
{
    auto request = client.GetBytes(Url("/progress"));
    // Returns on the first sign of progress, which may come before the whole first half is in; the
    // checks that follow hold either way.
    PollUntil(client, [&] { return request->progress() > 0.f; });
    // Half the body is in and the server holds the rest back.
    EXPECT_GT(request->progress(), 0.f);
    EXPECT_LT(request->progress(), 1.f);
    EXPECT_FALSE(request->isDone());

    Release();
    PollUntil(client, [&] { return request->isDone(); });
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(request->bytes().size(), 2 * PROGRESS_HALF);
    EXPECT_EQ(request->progress(), 1.f);
}

TEST_F(WebClientTest, CompletionMayStartTheNextRequest)
{
    WebRequestPtr second;
    auto first = client.GetText(Url("/text"));
    // The callback runs inside client.Poll and calls back into the same client, so the client must
    // cope with a request being added while it is completing another.
    first->OnCompleted([&](AsyncOperation&) { second = client.GetBytes(Url("/bytes")); });
    // `second` stays null until the first request completes, so it is tested before it is used.
    PollUntil(client, [&] { return second && second->isDone(); });
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->isDone());
    EXPECT_EQ(second->text(), BINARY_BYTES);
}

TEST_F(WebClientTest, ReachabilityOverrideTakesTheClientOffline)
{
    EXPECT_EQ(WebClient::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    WebClient::SetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(WebClient::InternetReachability(), NetworkReachability::NotReachable);
    // Offline, a request fails as it is made, with no Poll needed.
    auto offline = client.GetText(Url("/text"));
    EXPECT_TRUE(offline->isDone());
    EXPECT_TRUE(offline->isNetworkError());

    WebClient::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto online = client.GetText(Url("/text"));
    PollUntil(client, [&] { return online->isDone(); });
    EXPECT_EQ(online->text(), "hello web");
}

TEST_F(WebClientTest, OnePollTakesInABoundedPartOfALargeBody)
{
    for (const char* path : {"/large", "/bomb"}) {
        SCOPED_TRACE(path);
        // The cap is twice the larger body, so it plays no part here and only the limit per poll
        // is measured.
        auto request = client.GetBytes(Url(path), std::nullopt, 2 * BOMB_BODY);
        std::size_t largest = 0;
        std::size_t before = 0;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!request->isDone() && std::chrono::steady_clock::now() < end) {
            // Time for the server to fill the socket: much more is waiting than one poll may take.
            std::this_thread::sleep_for(2ms);
            client.Poll();
            // Growth is measured in bytes delivered to the request. For /bomb that means unpacked
            // bytes: some 211 KB on the wire become 32 MiB, so limiting only what is read from the
            // socket would not meet the bound.
            largest = std::max(largest, request->bytes().size() - before);
            before = request->bytes().size();
        }
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error, "");
        // The string_view makes this a comparison of text; two plain pointers would be compared by
        // address.
        const std::size_t expected = std::string_view(path) == "/large" ? LARGE_BODY : BOMB_BODY;
        EXPECT_EQ(request->bytes().size(), expected);
        EXPECT_LE(largest, POLL_BOUND);
    }
}

TEST_F(WebClientTest, BodiesOverTheCapFail)
{
    EXPECT_EQ(client.MaxBodyBytes(), WebClient::DEFAULT_MAX_BODY_BYTES);
    struct Case {
        const char* path;
        std::size_t cap;
        bool failsOnHeaders;
    };
    const Case cases[] = {
        // A Content-Length over the cap: the server holds the body back, the headers alone fail it.
        {"/held-large", LARGE_BODY - 1, true},
        {"/gzip-length", 1024 * 1024, true}, // a compressed length past any unpacking slack
        {"/endless", 1024 * 1024, false},    // no length: fails once the body passes the cap
        {"/bomb", 1024 * 1024, false},       // a small compressed body that unpacks past the cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = client.GetBytes(Url(c.path), std::nullopt, c.cap);
        PollUntil(client, [&] { return request->isDone(); });
        ASSERT_TRUE(request->isDone());
        EXPECT_TRUE(request->isNetworkError());
        EXPECT_EQ(request->error, "Response body larger than " + std::to_string(c.cap) + " bytes");
        // Checks the capacity and not just the size, so a buffer that grew past the cap before the
        // request failed is caught as well.
        EXPECT_LE(request->text().capacity(), c.cap);
        if (c.failsOnHeaders) {
            EXPECT_EQ(request->text(), "");
        }
    }

    // The client's cap is every request's that names none; a body at the cap is whole.
    client.SetMaxBodyBytes(LARGE_BODY);
    auto fits = client.GetBytes(Url("/large"));
    // Lowered before any Poll has run, yet `fits` must still succeed: a request keeps the cap that
    // was in force when it was made. Only `over`, started afterwards, is one byte beyond its
    // limit.
    client.SetMaxBodyBytes(LARGE_BODY - 1);
    auto over = client.GetBytes(Url("/large"));
    PollUntil(client, [&] { return fits->isDone() && over->isDone(); });
    EXPECT_EQ(fits->error, "");
    EXPECT_EQ(fits->bytes().size(), LARGE_BODY);
    EXPECT_TRUE(over->isNetworkError());
}

} // namespace
