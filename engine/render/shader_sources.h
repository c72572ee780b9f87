#pragma once
// GLSL of the renderer. Programs are composed at run time: version and feature defines, the shared
// functions, a material's own code, then the stage's main.
#include <string>

namespace eng {
namespace glsl {

// Noise, fresnel, colour-space helpers available to every program (and to shader materials).
extern const char* const SHARED_FUNCTIONS;
extern const char* const SCENE_VERTEX;
extern const char* const SCENE_FRAGMENT;
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;
extern const char* const SKY_CACHED_FRAGMENT;
extern const char* const FULLSCREEN_VERTEX;
extern const char* const GLOW_DOWNSAMPLE_FRAGMENT;
extern const char* const GLOW_BLUR_FRAGMENT;
extern const char* const GLOW_UPSAMPLE_FRAGMENT;
extern const char* const TONEMAP_FRAGMENT;
extern const char* const FXAA_FRAGMENT;
extern const char* const UPSCALE_FRAGMENT;
// Writes the depth of u_depth (a depth texture, read without comparison) at each pixel.
extern const char* const DEPTH_COPY_FRAGMENT;
extern const char* const EFFECTS_FRAGMENT;
extern const char* const DECAL_VERTEX;
extern const char* const DECAL_FRAGMENT;

// Whether code defines "void name(" and the code without that function (for the other stage).
bool has_glsl_function(const std::string& code, const std::string& name);
std::string strip_glsl_function(const std::string& code, const std::string& name);

// "#version 330 core", the defines (one per line), shared functions, user code, then body.
std::string compose(const std::string& defines, const std::string& user_code, const char* body);

}  // namespace glsl

using glsl::has_glsl_function;
using glsl::strip_glsl_function;

}  // namespace eng
