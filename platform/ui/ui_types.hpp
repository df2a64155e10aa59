// The interface's types for scene data.
#pragma once

namespace platform {

/// Registers Canvas, UiWidget, UiImage, UiText, UiButton and UiGroup. Calling it again changes nothing.
void RegisterUiTypes();

}  // namespace platform
