/*
 * Turns vertex and fragment source into one linked GL program and feeds its uniforms. build()
 * compiles both stages through compile(), links them and keeps the program in _id. The set calls
 * resolve their names through location(), which asks the driver once per name and remembers the
 * answer.
 */
#include "engine/render/shader_program.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_context.h"

namespace eng {

namespace {

// 0 is never a valid shader name, so it serves as the failure result; error is written only then,
// and a log beyond 4095 characters is cut.
unsigned compile(GLenum type, const std::string& src, std::string& error) {
    unsigned s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    // Deleting a program needs a live context, so it is skipped once the context is gone.
    if (_id && gl_context_alive()) glDeleteProgram(_id);
}

bool ShaderProgram::build(const std::string& vertex, const std::string& fragment, std::string& error) {
    unsigned vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    unsigned fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // GL keeps an attached shader until its program is deleted, so both can be released here
    // whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(_id);
        _id = 0;
        return false;
    }
    return true;
}

void ShaderProgram::use() const { glUseProgram(_id); }

int ShaderProgram::location(const std::string& name) {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    int loc = glGetUniformLocation(_id, name.c_str());
    // A missing uniform is cached too, as -1, which glUniform calls silently ignore.
    _locations.emplace(name, loc);
    return loc;
}

// The setters write to the program currently in use, so call use() first.
void ShaderProgram::set(const std::string& n, float v) { glUniform1f(location(n), v); }
void ShaderProgram::set(const std::string& n, int v) { glUniform1i(location(n), v); }
void ShaderProgram::set(const std::string& n, const Vec2& v) { glUniform2fv(location(n), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const std::string& n, const Vec3& v) { glUniform3fv(location(n), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const std::string& n, const Vec4& v) { glUniform4fv(location(n), 1, glm::value_ptr(v)); }
void ShaderProgram::set(const std::string& n, const Mat3& v) {
    glUniformMatrix3fv(location(n), 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::set(const std::string& n, const Mat4& v) {
    glUniformMatrix4fv(location(n), 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::set_array(const std::string& n, const Vec4* v, int count) {
    glUniform4fv(location(n), count, glm::value_ptr(v[0]));
}

}  // namespace eng
