#include "engine/io/web.h"

#include "engine/core/log.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

namespace engine {

namespace {

std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};

bool IsHttpAddress(const std::string& url)
{
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

long Milliseconds(float seconds) { return std::max(1L, std::lround(seconds * 1000.f)); }

bool IsUsableDuration(float seconds) { return std::isfinite(seconds) && seconds > 0.f; }

constexpr std::size_t WHOLE_CAP_PAST = 1024u * 1024u;

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

} // namespace

// --- WebRequest ------------------------------------------------------------------------------

WebRequest::WebRequest(std::string address, WebRequestKind kind) : url(std::move(address)), requestKind(kind) {}

WebRequest::~WebRequest()
{
    // The client keeps a shared handle on every running transfer, so none can die mid-transfer.
    assert(easy == nullptr);
}

std::span<const std::uint8_t> WebRequest::bytes() const
{
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

void WebRequest::Abort()
{
    // NOTE: a request that finished inside this frame's Poll but whose completion has not run yet is
    // already detached (client == nullptr); it keeps its real outcome.
    if (client)
        client->Cancel(*this, "Request aborted");
}

// --- WebClient -------------------------------------------------------------------------------

WebClient& WebClient::Get()
{
    static WebClient instance;
    return instance;
}

WebClient::WebClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    if (!multi)
        Log::Error("Web client: curl_multi_init failed; every request will fail");
}

WebClient::~WebClient()
{
    // No completion here: at process exit the awaiting routines and their owners may be gone.
    for (auto& request : active)
        Detach(*request);
    active.clear();
    if (multi)
        curl_multi_cleanup(Multi(multi));
    curl_global_cleanup();
}

WebRequestPtr WebClient::GetText(std::string url, std::optional<float> timeout, std::optional<std::size_t> maxBody)
{
    return Start(std::move(url), WebRequestKind::Text, nullptr, timeout, maxBody);
}

WebRequestPtr WebClient::GetBytes(std::string url, std::optional<float> timeout, std::optional<std::size_t> maxBody)
{
    return Start(std::move(url), WebRequestKind::Bytes, nullptr, timeout, maxBody);
}

WebRequestPtr WebClient::GetImage(std::string url, std::optional<float> timeout, std::optional<std::size_t> maxBody)
{
    return Start(std::move(url), WebRequestKind::Image, nullptr, timeout, maxBody);
}

WebRequestPtr WebClient::PostForm(std::string url, const FormFields& fields, std::optional<float> timeout,
                                  std::optional<std::size_t> maxBody)
{
    return Start(std::move(url), WebRequestKind::Form, &fields, timeout, maxBody);
}

void WebClient::SetTimeout(float seconds)
{
    if (!IsUsableDuration(seconds)) {
        Log::Warning("Web client: ignoring a timeout that is not a positive number of seconds");
        return;
    }
    timeoutSeconds = seconds;
}

void WebClient::SetConnectTimeout(float seconds)
{
    if (!IsUsableDuration(seconds)) {
        Log::Warning("Web client: ignoring a connect timeout that is not a positive number of seconds");
        return;
    }
    connectTimeoutSeconds = seconds;
}

NetworkReachability WebClient::InternetReachability() { return reachability.load(); }

void WebClient::SetReachability(NetworkReachability value) { reachability.store(value); }

WebRequestPtr WebClient::Start(std::string url, WebRequestKind kind, const FormFields* fields,
                               std::optional<float> timeout, std::optional<std::size_t> maxBody)
{
    // The constructor is private so that only the client makes requests; make_shared cannot reach it.
    WebRequestPtr request(new WebRequest(std::move(url), kind));
    request->maxBodyBytes = maxBody.value_or(maxBodyBytes);

    if (!IsHttpAddress(request->url)) {
        Log::Warning("Web request refused, not an http(s) address: " + request->url);
        FailAtOnce(*request, "Unsupported URL: " + request->url);
        return request;
    }
    if (InternetReachability() == NetworkReachability::NotReachable) {
        FailAtOnce(*request, "Network not reachable");
        return request;
    }
    CURL* easy = multi ? curl_easy_init() : nullptr;
    if (!easy) {
        FailAtOnce(*request, "Web client unavailable");
        return request;
    }

    const float seconds = timeout && IsUsableDuration(*timeout) ? *timeout : timeoutSeconds;
    const float connectSeconds = std::min(seconds, connectTimeoutSeconds);

    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    // Redirects are followed, but never to another scheme (a server must not turn a download into
    // a read of a local file).
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // No SIGALRM-based resolver timeouts: signals and a frame loop do not mix.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(seconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connectSeconds));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // NOTE: what one read from the socket unpacks to is unpacked whole, paused or not, and deflate
    // unpacks up to about 1000 times: curl's smallest read (1 KiB) keeps that to about 1 MiB.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 1024L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebClient::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebClient::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());

    if (fields) {
        std::string form;
        for (const auto& [name, value] : *fields) {
            char* n = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
            char* v = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
            if (!form.empty())
                form += '&';
            form += n ? n : "";
            form += '=';
            form += v ? v : "";
            curl_free(n);
            curl_free(v);
        }
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Size first: COPYPOSTFIELDS copies that many bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
    }

    if (curl_multi_add_handle(Multi(multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        FailAtOnce(*request, "Web client could not start the request");
        return request;
    }
    request->easy = easy;
    request->client = this;
    active.push_back(request);
    return request;
}

void WebClient::FailAtOnce(WebRequest& request, std::string why)
{
    request.networkError = true;
    request.error = std::move(why);
    request.Complete();
}

void WebClient::Detach(WebRequest& request)
{
    if (request.easy) {
        curl_multi_remove_handle(Multi(multi), Easy(request.easy));
        curl_easy_cleanup(Easy(request.easy));
        request.easy = nullptr;
    }
    request.client = nullptr;
}

void WebClient::Cancel(WebRequest& request, std::string why)
{
    auto it = std::find_if(active.begin(), active.end(), [&](const WebRequestPtr& p) { return p.get() == &request; });
    if (it == active.end())
        return;
    WebRequestPtr keep = std::move(*it); // the caller's handle may be the last one
    active.erase(it);
    Detach(request);
    FailAtOnce(request, std::move(why));
}

std::size_t WebClient::OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* request = static_cast<WebRequest*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
        if (line.size() <= name.size() || !EqualsIgnoringCase(line.substr(0, name.size()), name))
            return std::nullopt;
        return Trimmed(line.substr(name.size()));
    };
    if (line.starts_with("HTTP/")) {
        // Each response of the transfer (an interim answer, a redirect, the last) starts afresh.
        request->declaredLength = -1;
        request->encoded = false;
        request->redirected = false;
    } else if (auto length = value("content-length:")) {
        long long parsed = 0;
        auto [end, failed] = std::from_chars(length->data(), length->data() + length->size(), parsed);
        // A length too long to read is over any cap.
        request->declaredLength = failed == std::errc::result_out_of_range ? LLONG_MAX
                                  : failed == std::errc() && end == length->data() + length->size() ? parsed
                                                                                                     : -1;
    } else if (auto encoding = value("content-encoding:")) {
        request->encoded = !encoding->empty() && !EqualsIgnoringCase(*encoding, "identity");
    } else if (value("location:")) {
        request->redirected = true;
    } else if (Trimmed(line).empty()) {
        long code = 0;
        curl_easy_getinfo(Easy(request->easy), CURLINFO_RESPONSE_CODE, &code);
        // Interim answers and redirects curl follows bring no body of ours.
        if (code < 200 || (code < 400 && code >= 300 && request->redirected) || request->declaredLength < 0)
            return n;
        const auto length = static_cast<unsigned long long>(request->declaredLength);
        const std::size_t cap = request->maxBodyBytes;
        // A compressed body is checked once it unpacks; its length only tells when it must be over:
        // no encoding grows data by more than a few bytes per block.
        const unsigned long long limit = request->encoded ? cap + cap / 64 + 1024 : cap;
        if (length > limit) {
            request->bodyTooLarge = true;
            return 0; // fails the transfer before a byte of the body is read
        }
        if (!request->encoded && request->body.empty())
            request->body.reserve(static_cast<std::size_t>(length));
    }
    return n;
}

std::size_t WebClient::OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* request = static_cast<WebRequest*>(user);
    WebClient* client = request->client;
    const std::size_t n = size * count;
    // Answering fewer bytes than offered makes curl fail the transfer with CURLE_WRITE_ERROR.
    if (!client || request->body.size() + n > request->maxBodyBytes) {
        request->bodyTooLarge = true;
        return 0;
    }
    if (client->pollBytesLeft == 0) {
        // curl keeps this piece (and whatever it unpacks before it notices) and hands it over again
        // once the transfer is let go.
        request->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        std::string& body = request->body;
        if (body.size() + n > body.capacity()) {
            // A body of unknown length doubles while small; past that it takes its whole cap at once,
            // so that no later poll copies all that has come (a copy of 100 MB is a lost frame or
            // three). Pages not yet written cost address space, not memory.
            std::size_t wanted = std::max(body.capacity() * 2, body.size() + n);
            if (wanted > WHOLE_CAP_PAST)
                wanted = request->maxBodyBytes;
            // NOTE: not reserve() on the body: the string library rounds a growth up to twice the old
            // capacity, which passes the cap. A fresh string takes the size it is given.
            std::string grown;
            grown.reserve(std::min(request->maxBodyBytes, wanted));
            grown.append(body);
            body.swap(grown);
        }
        body.append(data, n);
    } catch (...) { // nothing may unwind through curl's C frames
        request->bodyTooLarge = true;
        return 0;
    }
    client->pollBytesLeft -= std::min(client->pollBytesLeft, n);
    return n;
}

void WebClient::Fail(WebRequest& request, long curlResult)
{
    request.networkError = true;
    if (request.bodyTooLarge)
        request.error = "Response body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    else if (request.errorBuffer[0])
        request.error = request.errorBuffer;
    else
        request.error = curl_easy_strerror(static_cast<CURLcode>(curlResult));
}

void WebClient::Poll()
{
    if (active.empty())
        return;
    pollBytesLeft = POLL_BODY_BYTES;

    // A paused transfer hands over what curl kept for it inside curl_easy_pause, through OnBody,
    // which may pause it again.
    std::vector<std::pair<CURL*, CURLcode>> done;
    for (auto& request : active)
        if (request->paused) {
            request->paused = false;
            if (CURLcode result = curl_easy_pause(Easy(request->easy), CURLPAUSE_CONT); result != CURLE_OK)
                done.emplace_back(Easy(request->easy), result);
        }

    // One perform reads at most 100 pieces of a transfer, less than the budget with pieces this
    // small; a few more go on while the budget lasts and data comes.
    constexpr int PERFORMS = 4;
    for (int i = 0; i < PERFORMS && pollBytesLeft > 0; ++i) {
        const std::size_t before = pollBytesLeft;
        int running = 0;
        curl_multi_perform(Multi(multi), &running);
        if (pollBytesLeft == before || running == 0)
            break;
    }

    for (auto& request : active) {
        curl_off_t received = 0;
        curl_off_t total = -1;
        curl_easy_getinfo(Easy(request->easy), CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(Easy(request->easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        // Held below 1 until completion: callers read progress 1 as "done".
        if (total > 0)
            request->SetProgress(std::min(0.99f, static_cast<float>(received) / static_cast<float>(total)));
    }

    // NOTE: a message's memory dies with curl_multi_remove_handle, so every message is read before
    // any handle is removed.
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left))
        if (message->msg == CURLMSG_DONE)
            done.emplace_back(message->easy_handle, message->data.result);
    if (done.empty())
        return;

    std::vector<WebRequestPtr> finished;
    for (auto [easy, result] : done) {
        auto it = std::find_if(active.begin(), active.end(), [&](const WebRequestPtr& p) { return p->easy == easy; });
        if (it == active.end())
            continue;
        WebRequestPtr request = std::move(*it);
        active.erase(it);

        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request->responseCode);
        if (result != CURLE_OK)
            Fail(*request, result);
        else if (request->responseCode >= 400)
            request->error = "HTTP error " + std::to_string(request->responseCode);
        Detach(*request);
        finished.push_back(std::move(request));
    }
    // Completions last: a completion may start new requests or abort others.
    for (auto& request : finished)
        request->Complete();
}

} // namespace engine
