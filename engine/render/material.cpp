#include "engine/render/material.h"

namespace eng {

const UniformValue* ShaderMaterial::get_shader_parameter(const std::string& name) const {
    auto it = uniforms.find(name);
    return it == uniforms.end() ? nullptr : &it->second;
}

}  // namespace eng
