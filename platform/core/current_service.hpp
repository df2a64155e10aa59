// The running engine's service of one kind, remembered between asks: looking through an engine's
// services costs a cast per service, and some are asked for many times a frame.
#pragma once

#include "platform/core/engine.hpp"

namespace platform {

/// The service of type T last found and the engine it was found in. Only a service found is kept (one
/// may be added after an ask that found none); the service forgets itself as it goes, which is before
/// its engine goes, so an engine made later where that one was looks afresh.
template <class T>
class CurrentService {
public:
    T* Find() {
        const Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        if (engine == m_engine) return m_service;
        T* service = engine->GetService<T>();
        if (service) {
            m_engine = engine;
            m_service = service;
        }
        return service;
    }
    void Forget(const T* service) {
        if (m_service != service) return;
        m_service = nullptr;
        m_engine = nullptr;
    }

private:
    const Engine* m_engine = nullptr;
    T* m_service = nullptr;
};

}  // namespace platform
