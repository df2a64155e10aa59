// The orthographic camera: how much of the world shows, and where a screen pixel lies in the world.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

/// A ray in world space (for the on-screen buttons that are boxes in the world).
struct Ray3 {
    Vector3 origin;
    Vector3 direction;
};

/// Screen coordinates are pixels of the drawing area, x to the right and y down from its top-left corner.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    /// The first live camera on an object tagged "MainCamera", else the first live camera; none if none.
    static Camera* Main();

    /// Half the height of the view, in world units.
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    /// Width over height of what the camera draws into (set by the renderer each frame).
    float Aspect() const { return m_Aspect; }
    void SetAspect(float aspect) { m_Aspect = aspect > 0 ? aspect : m_Aspect; }
    /// Size of the drawing area in pixels (set by the renderer each frame).
    Vector2 PixelSize() const { return m_PixelSize; }
    void SetPixelSize(Vector2 size);
    Color BackgroundColor() const { return m_BackgroundColor; }

    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;
    /// A ray from the camera through a screen point, looking into the scene (+z).
    Ray3 ScreenPointToRay(Vector2 screen) const;
    /// World units per screen pixel at the camera's zoom.
    float WorldUnitsPerPixel() const;

    void Describe(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_OrthographicSize = 5;
    float m_Aspect = 16.0f / 9.0f;
    Vector2 m_PixelSize{1280, 720};
    Color m_BackgroundColor{0.53f, 0.78f, 0.93f, 1};
};

}  // namespace platform
