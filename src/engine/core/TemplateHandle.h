#pragma once
// The handles of a loaded template or scene and of a scene load, for headers that hold or pass
// them without reading templates; engine/core/Template.h declares the template itself.

#include <memory>

namespace engine {

class Template;
using TemplateHandle = std::shared_ptr<const Template>;
// An additive scene load in progress (engine::LoadSceneAdditiveAsync).
struct SceneLoadOperation;

}  // namespace engine
