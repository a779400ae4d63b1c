#pragma once

#include <string>
#include <string_view>

namespace ZorvikPlugin {

// The plug-in layer's settings: the maker's addresses, this game's store page, the feedback address
// and the ads service's app key. They come from one built-in settings text (SETTINGS_RESOURCE, a
// JSON object of strings under the content's Resources), read on first use; the values there are the
// game's defaults, and tests set their own on Get(). A setting the text lacks is empty, and every
// user of an empty one does nothing (no request, no page opened).
//
// Secrets and addresses live in that text and nowhere in the code, so a build for another store or
// a test server changes one file.
class ZorvikPluginConfig {
public:
    static constexpr const char* SETTINGS_RESOURCE = "ZorvikPlugin/ZorvikPluginConfig";

    std::string VERSION_URL;
    std::string XML_URL;
    std::string VIDEO_XML_URL;
    std::string APP_STORE_URL;
    std::string PRIVACY_POLICY_URL;
    std::string TERMS_OF_SERVICE_URL;
    std::string REFERRER_NAME;
    std::string FEEDBACK_URL;
    std::string FEEDBACK_MAIL;
    // The first label of the cross-promotion file host followed by a dot: cut out of outbound links.
    std::string HOST_MARKER;
    std::string ADS_APP_KEY;

    // The settings of this run: the built-in text on first use.
    static ZorvikPluginConfig& Get();
    // The next Get reads the built-in text again (tests, a change of content folder).
    static void Reset();
    // Settings from a settings text. A text that is not a JSON object gives every setting empty; a
    // value that is not a string, and a key that names no setting, are logged and skipped.
    static ZorvikPluginConfig Parse(std::string_view text, const std::string& source);

    // Where a form may be posted: https, or plain http only to this machine (a test's server).
    // A player's words never cross the network unencrypted.
    static bool IsPostableUrl(std::string_view url);
};

} // namespace ZorvikPlugin
