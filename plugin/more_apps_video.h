#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "engine/input/pointer.h"
#include "engine/io/xml.h"
#include "engine/render/texture2d.h"

namespace engine {
class RawImage;
class Text;
class VideoPlayer;
} // namespace engine

namespace ZorvikPlugin::MoreApps {

// One promotional video of the videos file.
struct URL {
    std::string AppName;
    std::string VideoLink;
    std::string AppLink; // the store page followed by the referrer
};

// A panel that plays a randomly chosen promotional video into `vidTexture`, shows the game's name
// and opens its store page behind the parental gate on a tap. Its label, raw image and player are
// children set in the scene; without any of them it logs once and does nothing. Offline it hides.
//
// Trap: the player reports a source it cannot play a frame later (errorReceived), not when it is
// given; such an entry is dropped then and another drawn, so a file of only bad videos ends with
// nothing playing, not a loop.
class MoreAppsVideo : public engine::Component, public engine::PointerClickHandler {
public:
    static constexpr const char* ReferalID = "&referrer=utm_source%3DPlimboQuastel%26utm_campaign%3Dvideomoreapps";
    static constexpr std::size_t XML_CAP = 1024 * 1024;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("vidTexture", &MoreAppsVideo::vidTexture);
    }

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnPointerClicked(engine::PointerEventData& e) override;

    // The first label, raw image and video player below the panel, inactive ones too.
    engine::Text* GameText() const;
    engine::RawImage* ImageObj() const;
    engine::VideoPlayer* Screen() const;

    std::shared_ptr<engine::Texture2D> vidTexture;
    engine::XmlDocument xmlDoc;
    int CurrentPlaying = -1;
    std::vector<MoreApps::URL> URL;
    bool InternetON = false;

private:
    engine::Routine DownloadVideos();
    void Prepare();
    void ShowChildren(bool show);
    bool Complete();

    bool playing = false;
    bool warned = false;
    int errorToken = 0;
};

} // namespace ZorvikPlugin::MoreApps
