// The advert fixture scene (tests/fixtures/scenes/ads.scene.json) played headless with the local
// advertising service set to deliver or to fail, its log caught, and keys sent as a player would.
#pragma once

#include <memory>
#include <string>

#include "platform/advert/local_advertising_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/render_service.hpp"
#include "support/log_capture.hpp"

namespace test {

class Probe;

class AdScene {
public:
    struct Options {
        platform::LocalAdvertisingService::Outcome outcome = platform::LocalAdvertisingService::Outcome::Deliver;
        double interstitialLength = 5;
        double rewardedLength = 10;
        int width = 1280, height = 720;  // the picture's pixels
        std::string screenshotPath;
        long long screenshotFrame = 0;
    };
    explicit AdScene(const Options& options);
    ~AdScene();
    AdScene(const AdScene&) = delete;
    AdScene& operator=(const AdScene&) = delete;

    /// False, with a test failure, when the services or the scene did not start.
    bool Ready() const { return m_ready; }
    void Frames(int n);
    /// One frame with the key pressed, one with it released.
    void Key(const std::string& name);
    /// A mouse press and release at a pixel of the picture (y down), a frame each.
    void Click(int x, int y);
    template <class T>
    T* Find(const std::string& object);
    /// How often the probe on the object so named was hit.
    int Hits(const std::string& object);

    LogCapture log;
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::LocalAdvertisingService* service = nullptr;
    platform::RenderService* render = nullptr;

private:
    bool m_ready = false;
};

template <class T>
T* AdScene::Find(const std::string& object) {
    platform::GameObject* o = engine.GetScene().Find(object);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace test
