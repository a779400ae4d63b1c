/*
 * Turns one JSON settings text into a set of strings shared by the whole program, and decides
 * which addresses a form may be posted to. Get fills the slot held by Current on first use,
 * through Parse, and Reset empties it so that the next Get loads again. Parse finds the member for
 * each key in the SETTINGS table, so a new setting needs both a member and a row there.
 * IsPostableUrl uses none of this state: it judges the address by its text alone, with
 * IsLoopbackHost deciding on the host of a plain http one.
 */
#include "plugin/zorvik_plugin_config.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>

#include "engine/content/resources.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/io/json.h"

namespace ZorvikPlugin {

namespace {

// An empty optional means "not loaded yet", which differs from "loaded, every setting empty": Get
// stores the result of a failed load too, so it does not try again until Reset.
std::optional<ZorvikPluginConfig>& Current()
{
    static std::optional<ZorvikPluginConfig> settings;
    return settings;
}

// Setting names in the text, with the member each fills.
struct Setting {
    const char* name;
    std::string ZorvikPluginConfig::*member;
};
constexpr Setting SETTINGS[] = {
    {"VERSION_URL", &ZorvikPluginConfig::VERSION_URL},
    {"XML_URL", &ZorvikPluginConfig::XML_URL},
    {"VIDEO_XML_URL", &ZorvikPluginConfig::VIDEO_XML_URL},
    {"APP_STORE_URL", &ZorvikPluginConfig::APP_STORE_URL},
    {"PRIVACY_POLICY_URL", &ZorvikPluginConfig::PRIVACY_POLICY_URL},
    {"TERMS_OF_SERVICE_URL", &ZorvikPluginConfig::TERMS_OF_SERVICE_URL},
    {"REFERRER_NAME", &ZorvikPluginConfig::REFERRER_NAME},
    {"FEEDBACK_URL", &ZorvikPluginConfig::FEEDBACK_URL},
    {"FEEDBACK_MAIL", &ZorvikPluginConfig::FEEDBACK_MAIL},
    {"HOST_MARKER", &ZorvikPluginConfig::HOST_MARKER},
    {"ADS_APP_KEY", &ZorvikPluginConfig::ADS_APP_KEY},
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The parameter is unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsLoopbackHost(std::string_view host)
{
    if (Lower(host) == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8, written as four plain numbers: "127.0.0.1.example" is somebody else's host.
    int parts = 0;
    std::size_t at = 0;
    // The <= gives a host that ends in a dot one more round: "127.0.0.1." then yields an empty
    // part and is refused instead of counting as four.
    while (at <= host.size()) {
        std::size_t dot = host.find('.', at);
        std::string_view part = host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        // At most three digits reach std::stoi below, so it can neither throw nor overflow.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (std::stoi(std::string(part)) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        at = dot + 1;
    }
    // Short forms fail here: "127.1" has only two parts.
    return parts == 4;
}

} // namespace

// The reference points into the shared slot, so it must not be kept across a Reset, which destroys
// the object.
ZorvikPluginConfig& ZorvikPluginConfig::Get()
{
    auto& current = Current();
    if (!current) {
        auto text = engine::Resources::Load<engine::TextAsset>(SETTINGS_RESOURCE);
        if (text) {
            current = Parse(text->text(), text->path());
        } else {
            engine::Log::Warning(std::string("ZorvikPluginConfig: no settings text \"") + SETTINGS_RESOURCE +
                                 "\"; every plug-in address is empty");
            current = ZorvikPluginConfig{};
        }
    }
    return *current;
}

void ZorvikPluginConfig::Reset() { Current().reset(); }

ZorvikPluginConfig ZorvikPluginConfig::Parse(std::string_view text, const std::string& source)
{
    ZorvikPluginConfig config;
    engine::JsonParseResult parsed = engine::JsonNode::Parse(text);
    if (!parsed.ok || !parsed.node.IsObject()) {
        engine::Log::Warning("ZorvikPluginConfig: " + source + " is not a JSON object; every plug-in address is empty");
        return config;
    }
    for (const std::string& key : parsed.node.Keys()) {
        const Setting* setting = nullptr;
        for (const Setting& s : SETTINGS)
            if (key == s.name)
                setting = &s;
        if (!setting) {
            engine::Log::Warning("ZorvikPluginConfig: " + source + ": \"" + key + "\" is no setting; skipped");
            continue;
        }
        engine::JsonNode value = parsed.node[key];
        if (!value.IsString()) {
            engine::Log::Warning("ZorvikPluginConfig: " + source + ": \"" + key + "\" is not a string; left empty");
            continue;
        }
        config.*(setting->member) = value.AsString();
    }
    return config;
}

bool ZorvikPluginConfig::IsPostableUrl(std::string_view url)
{
    // Eight characters hold the longer of the two schemes, and lowering them makes the scheme
    // match in any case. A shorter address just gives a shorter head.
    std::string head = Lower(url.substr(0, 8));
    if (head.starts_with("https://"))
        return url.size() > 8;
    if (!head.starts_with("http://"))
        return false;
    std::string_view rest = url.substr(7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // "http://localhost@elsewhere/" goes elsewhere: the host is what follows the user part.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    // An IPv6 host has colons of its own, so it is cut after its bracket: "[::1]:8080" gives
    // "[::1]". Other hosts end at the first colon: "localhost:8080" gives "localhost".
    if (host.starts_with("[")) {
        auto close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        host = host.substr(0, close + 1);
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return IsLoopbackHost(host);
}

} // namespace ZorvikPlugin
