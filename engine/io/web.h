#pragma once

#include "engine/core/async.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebClient;

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// What the caller asked for; the transfer is the same, the image decoding side looks at it later.
enum class WebRequestKind { Text, Bytes, Image, Form };

// One HTTP(S) transfer. Done (isDone) exactly once: with a body, with an HTTP error status, or with
// a network error (refused, timed out, aborted, unsupported address).
class WebRequest : public AsyncOperation {
public:
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // The body as received (an error page's body too).
    const std::string& text() const { return body; }
    std::span<const std::uint8_t> bytes() const;

    bool isNetworkError() const { return networkError; }
    bool isHttpError() const { return !networkError && responseCode >= 400; }
    WebRequestKind kind() const { return requestKind; }

    // Stops the transfer and completes the request at once with an error; harmless once done.
    void Abort();

    std::string url;
    long responseCode = 0;   // 0 until a status line has been read (so 0 for most network errors)
    std::string error;       // empty when the request succeeded

private:
    friend class WebClient;
    WebRequest(std::string url, WebRequestKind kind);

    std::string body;
    WebRequestKind requestKind = WebRequestKind::Text;
    bool networkError = false;
    bool bodyTooLarge = false;
    bool paused = false;           // held back by the poll's budget; Poll lets it go on
    std::size_t maxBodyBytes = 0;  // decoded bytes
    // The response whose headers are arriving (a redirect or an interim answer comes first).
    long long declaredLength = -1; // Content-Length, -1 when none was sent
    bool encoded = false;          // a Content-Encoding: the length counts bytes before decoding
    bool redirected = false;       // a Location header: curl follows it and skips this body
    WebClient* client = nullptr;   // set while the transfer runs
    void* easy = nullptr;          // CURL* (curl's own typedef is void), owned while the transfer runs
    char errorBuffer[256] = {};
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

// The process-wide HTTP client. Transfers run inside Poll(), which the frame loop calls once a frame:
// curl's multi interface does the sockets without blocking, so there is no thread of ours and every
// completion (and every callback it runs) happens on the caller of Poll().
//
// One Poll takes in at most about POLL_BODY_BYTES of body over all transfers, decoded: a fast server
// or a small compressed body that unpacks to a huge one would otherwise hold the frame for as long as
// it takes to receive it. A transfer past the budget is paused and goes on at the next Poll. The
// trap left: curl unpacks a whole socket read even once paused, and 1 KiB of deflate can unpack to
// 1 MiB (a few milliseconds); curl keeps that and hands it over in later polls.
//
// Every request has a cap on its decoded body (its own, else the client's): a Content-Length over
// the cap fails the request before the body comes, and a body that grows past it (no length sent,
// or a compressed one) fails as soon as it does. The body's memory never grows beyond the cap.
class WebClient {
public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    static WebClient& Get();

    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // A timeout left out uses the client's (SetTimeout). Seconds, whole transfer. A body cap left out
    // uses the client's (SetMaxBodyBytes). Bytes, decoded.
    WebRequestPtr GetText(std::string url, std::optional<float> timeoutSeconds = std::nullopt,
                          std::optional<std::size_t> maxBodyBytes = std::nullopt);
    WebRequestPtr GetBytes(std::string url, std::optional<float> timeoutSeconds = std::nullopt,
                           std::optional<std::size_t> maxBodyBytes = std::nullopt);
    WebRequestPtr GetImage(std::string url, std::optional<float> timeoutSeconds = std::nullopt,
                           std::optional<std::size_t> maxBodyBytes = std::nullopt);
    // application/x-www-form-urlencoded body of the fields in order.
    WebRequestPtr PostForm(std::string url, const FormFields& fields,
                           std::optional<float> timeoutSeconds = std::nullopt,
                           std::optional<std::size_t> maxBodyBytes = std::nullopt);

    // Advances every transfer, updates progress and completes the finished ones. Never blocks, and
    // takes in at most about POLL_BODY_BYTES of body.
    void Poll();
    int activeCount() const { return static_cast<int>(active.size()); }

    void SetTimeout(float seconds);
    float timeout() const { return timeoutSeconds; }
    // Capped by the request's own timeout.
    void SetConnectTimeout(float seconds);
    // The cap of requests that name none: a body larger than this fails the request instead of
    // growing without bound. Bytes, decoded; applies to requests started afterwards.
    void SetMaxBodyBytes(std::size_t bytes) { maxBodyBytes = bytes; }
    std::size_t MaxBodyBytes() const { return maxBodyBytes; }

    // Nothing probes the network: the answer is ReachableViaLocalAreaNetwork unless overridden.
    // NotReachable also makes every new request fail at once, so that an offline run is offline.
    static NetworkReachability InternetReachability();
    static void SetReachability(NetworkReachability reachability);

    static constexpr float DEFAULT_TIMEOUT = 10.f;
    static constexpr float DEFAULT_CONNECT_TIMEOUT = 5.f;
    // Enough for any text, image or save the game fetches.
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 8u * 1024u * 1024u;
    // One Poll's budget. The last piece taken may overshoot it by one piece of curl's (16 KiB at most).
    static constexpr std::size_t POLL_BODY_BYTES = 256u * 1024u;

private:
    friend class WebRequest;

    WebRequestPtr Start(std::string url, WebRequestKind kind, const FormFields* fields,
                        std::optional<float> timeoutSeconds, std::optional<std::size_t> maxBodyBytes);
    void FailAtOnce(WebRequest& request, std::string why);
    void Detach(WebRequest& request);
    void Cancel(WebRequest& request, std::string why);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    static void Fail(WebRequest& request, long curlResult); // sets the error of a failed transfer

    void* multi = nullptr;   // CURLM*
    std::vector<WebRequestPtr> active;
    float timeoutSeconds = DEFAULT_TIMEOUT;
    float connectTimeoutSeconds = DEFAULT_CONNECT_TIMEOUT;
    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    std::size_t pollBytesLeft = POLL_BODY_BYTES;
};

} // namespace engine
