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
    WebClient* client = nullptr;   // set while the transfer runs
    void* easy = nullptr;          // CURL* (curl's own typedef is void), owned while the transfer runs
    char errorBuffer[256] = {};
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

// The process-wide HTTP client. Transfers run inside Poll(), which the frame loop calls once a frame:
// curl's multi interface does the sockets without blocking, so there is no thread of ours and every
// completion (and every callback it runs) happens on the caller of Poll().
class WebClient {
public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    static WebClient& Get();

    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // A timeout left out uses the client's (SetTimeout). Seconds, whole transfer.
    WebRequestPtr GetText(std::string url, std::optional<float> timeoutSeconds = std::nullopt);
    WebRequestPtr GetBytes(std::string url, std::optional<float> timeoutSeconds = std::nullopt);
    WebRequestPtr GetImage(std::string url, std::optional<float> timeoutSeconds = std::nullopt);
    // application/x-www-form-urlencoded body of the fields in order.
    WebRequestPtr PostForm(std::string url, const FormFields& fields,
                           std::optional<float> timeoutSeconds = std::nullopt);

    // Advances every transfer, updates progress and completes the finished ones. Never blocks.
    void Poll();
    int activeCount() const { return static_cast<int>(active.size()); }

    void SetTimeout(float seconds);
    float timeout() const { return timeoutSeconds; }
    // Capped by the request's own timeout.
    void SetConnectTimeout(float seconds);
    // A body larger than this fails the request instead of growing without bound. Bytes.
    void SetMaxBodyBytes(std::size_t bytes) { maxBodyBytes = bytes; }

    // Nothing probes the network: the answer is ReachableViaLocalAreaNetwork unless overridden.
    // NotReachable also makes every new request fail at once, so that an offline run is offline.
    static NetworkReachability InternetReachability();
    static void SetReachability(NetworkReachability reachability);

    static constexpr float DEFAULT_TIMEOUT = 10.f;
    static constexpr float DEFAULT_CONNECT_TIMEOUT = 5.f;

private:
    friend class WebRequest;

    WebRequestPtr Start(std::string url, WebRequestKind kind, const FormFields* fields,
                        std::optional<float> timeoutSeconds);
    void FailAtOnce(WebRequest& request, std::string why);
    void Detach(WebRequest& request);
    void Cancel(WebRequest& request, std::string why);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);

    void* multi = nullptr;   // CURLM*
    std::vector<WebRequestPtr> active;
    float timeoutSeconds = DEFAULT_TIMEOUT;
    float connectTimeoutSeconds = DEFAULT_CONNECT_TIMEOUT;
    std::size_t maxBodyBytes = 256u * 1024u * 1024u;
};

} // namespace engine
