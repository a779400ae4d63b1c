// The web client's cost inside one frame: how long the longest Poll takes and how much memory the
// body holds while a large body arrives from a local server as fast as the loopback carries it.
//
// Counters: longest_poll_ms; polls; body_MB, the body's capacity at the end; client_rss_MB, the most
// the process's resident memory grew by during a fetch (sampled every 16 polls).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/web.h"

using namespace engine;

namespace {

constexpr std::size_t PLAIN_BODY = 100u * 1024u * 1024u;
constexpr std::size_t BOMB_REPEATS = 2'000'000; // about 0.5 MB on the wire, 516 MB unpacked

// Deflate at its best ratio (about 1032 to 1): one dynamic-code block whose copy of 258 bytes at
// distance 1 costs two bits. The stream is cut off after the block; every client stops at its cap.
std::string GzipBomb(std::size_t repeats)
{
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    unsigned bits = 0;
    int count = 0;
    auto put = [&](unsigned value, int length) {
        bits |= value << count;
        count += length;
        for (; count >= 8; count -= 8, bits >>= 8)
            out += static_cast<char>(bits & 0xff);
    };
    auto code = [&](unsigned value, int length) {
        for (int i = length - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1);   // the last block
    put(2, 2);   // dynamic codes
    put(29, 5);  // 286 literal/length codes
    put(0, 5);   // one distance code
    put(14, 4);  // 18 code-length code lengths, in the format's order:
    for (int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) // 18 -> 1 bit, 2 and 1 -> 2 bits
        put(static_cast<unsigned>(length), 3);
    // Code lengths: literal 0 -> 2, 255 zeros, end of block -> 2, 28 zeros, length 258 -> 1, distance 1 -> 1.
    // Code-length codes: 18 = "0", 1 = "10", 2 = "11".
    code(3, 2);
    code(0, 1), put(127, 7); // 138 zeros
    code(0, 1), put(106, 7); // 117 zeros
    code(3, 2);
    code(0, 1), put(17, 7); // 28 zeros
    code(2, 2);
    code(2, 2);
    // Literal/length codes: 258 = "0", literal 0 = "10", end of block = "11"; distance 1 = "0".
    code(2, 2);
    for (std::size_t i = 0; i < repeats; ++i)
        code(0, 2);
    code(3, 2);
    put(0, 7);
    return out;
}

// A server that answers every request with one canned response and closes.
class Server {
public:
    explicit Server(std::map<std::string, std::string> canned) : responses(std::move(canned))
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(listener, 8);
        thread = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        thread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    void Serve()
    {
        while (!stopping) {
            int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::size_t start = request.find(' ') + 1;
            std::string path = request.substr(start, request.find(' ', start) - start);
            static const std::string none = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            auto found = responses.find(path);
            const std::string& response = found == responses.end() ? none : found->second;
            for (std::size_t sent = 0; sent < response.size();) {
                // NOTE: a client that gives up closes its end; without MSG_NOSIGNAL that kills us.
                ssize_t n = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(connection);
        }
    }

    std::map<std::string, std::string> responses; // path -> the whole response
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

Server& TheServer()
{
    static Server server({
        {"/plain", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(PLAIN_BODY) +
                       "\r\nConnection: close\r\n\r\n" + std::string(PLAIN_BODY, 'x')},
        {"/bomb", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" + GzipBomb(BOMB_REPEATS)},
    });
    return server;
}

// What the process holds in memory now.
double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Fetch(benchmark::State& state, const std::string& path, std::size_t cap)
{
    Server& server = TheServer();
    Log::SetSink([](LogLevel, std::string_view) {});
    double longest = 0;
    double polls = 0;
    double bodyBytes = 0;
    double grown = 0;
    for (auto _ : state) {
        const double baseline = ResidentMegabytes();
        WebClient client;
        client.SetMaxBodyBytes(cap);
        auto request = client.GetBytes(server.Url(path), 60.f);
        int n = 0;
        while (!request->isDone()) {
            auto start = std::chrono::steady_clock::now();
            client.Poll();
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            if (n % 16 == 0 || request->isDone())
                grown = std::max(grown, ResidentMegabytes() - baseline);
            ++n;
        }
        polls = n;
        bodyBytes = static_cast<double>(request->text().capacity());
        if (path == "/plain" && request->bytes().size() != PLAIN_BODY)
            state.SkipWithError(("the body did not arrive: " + request->error).c_str());
    }
    state.counters["longest_poll_ms"] = longest;
    state.counters["polls"] = polls;
    state.counters["body_MB"] = bodyBytes / (1024.0 * 1024.0);
    state.counters["client_rss_MB"] = grown;
}

constexpr std::size_t MB = 1024u * 1024u;

void BM_PlainBody100MB(benchmark::State& state) { Fetch(state, "/plain", 128 * MB); }
void BM_GzipBombCap256MB(benchmark::State& state) { Fetch(state, "/bomb", 256 * MB); }
void BM_GzipBombDefaultCap(benchmark::State& state) { Fetch(state, "/bomb", WebClient::DEFAULT_MAX_BODY_BYTES); }

} // namespace

BENCHMARK(BM_PlainBody100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzipBombCap256MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GzipBombDefaultCap)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
