#pragma once
// Model files (glTF, glb, FBX) read with assimp. Imported triangles are counter-clockwise; they are
// turned clockwise here so imported and generated meshes agree.
#include <memory>
#include <string>

#include "engine/assets/model_data.h"

namespace eng {

enum class ModelLoadError { None, Missing, NotAScene };

struct ModelLoadResult {
    ModelLoadError error = ModelLoadError::None;
    std::string message;  // why it failed, for the log
    std::shared_ptr<ModelData> model;
    bool ok() const { return error == ModelLoadError::None; }
};

ModelLoadResult load_model(const std::string& path);

}  // namespace eng
