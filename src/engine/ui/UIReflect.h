#pragma once
// The interface toolkit's part in template files: registers every toolkit component by its type
// name ("RectTransform", "Canvas", "CanvasGroup", "Image", "Text", "Button", ...).

namespace engine {
void RegisterUIComponents();
}  // namespace engine
