/*
 * Scans a shader's code for what it defines and reads, caching the answer until the code changes,
 * and looks up its parameters by name.
 */
#include "engine/render/material.h"

#include "engine/render/shader_sources.h"

namespace eng {

const ShaderMaterial::CodeFacts& ShaderMaterial::code_facts() const {
    // Serial 0 means nothing was scanned yet, so the first call scans whatever the code holds.
    if (_facts.serial == 0 || _facts_code != code) {
        _facts_code = code;
        _facts.vertex = has_glsl_function(code, "vertex");
        _facts.fragment = has_glsl_function(code, "fragment");
        _facts.reads_time = code.find("TIME") != std::string::npos;
        _facts.reads_camera = code.find("CAMERA_POSITION") != std::string::npos;
        ++_facts.serial;
    }
    return _facts;
}

const UniformValue* ShaderMaterial::get_shader_parameter(const std::string& name) const {
    auto it = uniforms.find(name);
    return it == uniforms.end() ? nullptr : &it->second;
}

}  // namespace eng
