/*
 * Owns one GL program object: build() must succeed before use(), and use() must have bound the
 * program before a set call. Copying is deleted because the destructor deletes the program, and
 * two owners would delete it twice.
 */
#pragma once
// A linked GL program with cached uniform locations.
#include <string>
#include <unordered_map>

#include "engine/math/math.h"

namespace eng {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the driver's log in error.
    bool build(const std::string& vertex, const std::string& fragment, std::string& error);
    unsigned id() const { return _id; }
    void use() const;
    int location(const std::string& name);

    void set(const std::string& name, float v);
    void set(const std::string& name, int v);
    void set(const std::string& name, const Vec2& v);
    void set(const std::string& name, const Vec3& v);
    void set(const std::string& name, const Vec4& v);
    void set(const std::string& name, const Mat3& v);
    void set(const std::string& name, const Mat4& v);
    void set_array(const std::string& name, const Vec4* v, int count);

private:
    // 0 means no program, as before build() and after a failed link.
    unsigned _id = 0;
    std::unordered_map<std::string, int> _locations;
};

}  // namespace eng
