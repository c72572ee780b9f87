/*
 * Makes the planet's ground from seeded noise and a map of biome sites. configure sets the seed,
 * sites, lake and hill; biome_weights blends the two nearest sites at a point, and _height_with
 * turns noise and weights into a height. build_chunk_mesh samples both over a grid and stores the
 * results per chunk, so that height_at and weights_fast read the stored grid until drop_chunk
 * removes it, and compute from noise elsewhere. Call configure before building chunks, since it
 * does not clear the stored grids, and keep chunk_res fixed while any are held.
 */
#include "game/world/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/fs.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/discovery/scannable_data.h"
#include "game/universe/universe_manager.h"

namespace tv {

namespace {

float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// The edges may be given in falling order, which reverses the ramp: smoothstep(34, 8, d) is 1 up
// to 8, 0.5 at 21 and 0 from 34 on.
float smoothstep(float e0, float e1, float x) {
    float s = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

eng::Vec3 lerp3(const eng::Vec3& a, const eng::Vec3& b, float t) { return a + (b - a) * t; }

const eng::Vec3 ROCK_COLOR{0.2f, 0.18f, 0.26f};
const eng::Vec3 SALT_COLOR{0.75f, 0.82f, 0.8f};
const eng::Vec3 DEFAULT_GROUND{0.1f, 0.15f, 0.2f};

// If the shader cannot be read, a plain material showing the vertex colours takes its place, so
// the ground still has its biome tints.
std::shared_ptr<eng::Material> make_terrain_material() {
    std::string code;
    if (eng::fs::read_text(eng::fs::res_path("shaders/terrain.glsl"), code))
        return std::make_shared<eng::ShaderMaterial>(code);
    eng::log_warning("Shader du terrain introuvable : couleurs de sommets seules");
    auto m = std::make_shared<eng::StandardMaterial>();
    m->vertex_color = true;
    m->roughness = 0.95f;
    return m;
}

// The remainder keeps the sign of the dividend, as C++ integer division does.
int noise_seed(int64_t seed) { return int(seed % 1000003); }

}  // namespace

Terrain::Terrain() {
    noise.seed = 7;
    noise.frequency = 0.012f;
    noise.octaves = 4;
    detail.seed = 11;
    detail.frequency = 0.08f;
    _terrain_mat = make_terrain_material();
}

// An unknown name counts as style 0.
int Terrain::terrain_style(std::string_view text) {
    auto it = UniverseManager::TERRAIN_STYLE.find(std::string(text));
    return it == UniverseManager::TERRAIN_STYLE.end() ? 0 : it->second;
}

void Terrain::configure(const eng::Variant& m) {
    int64_t seed = 7;
    if (m.is_object() && m.contains("seed") && m["seed"].is_number()) {
        double s = m["seed"].get<double>();
        // Out-of-range numbers from the service keep the default rather than overflow.
        if (std::isfinite(s) && std::fabs(s) < 9.0e18) seed = int64_t(s);
    }
    world_seed = seed;
    // Cached sites were hashed from the old seed, so they must go when the seed changes.
    _grid_sites.clear();
    noise.seed = noise_seed(seed);
    detail.seed = noise_seed(seed) + 4;

    has_lake = false;
    const eng::Variant regions = m.is_object() ? m.value("regions", eng::Variant()) : eng::Variant();
    if (regions.is_array() && !regions.empty()) {
        sites.clear();
        for (const auto& r : regions) {
            eng::Variant c = eng::get_dict(r, "center");
            Site s{{float(eng::get_number(c, "x", 0.0)), float(eng::get_number(c, "z", 0.0))},
                   terrain_style(eng::get_string(r, "terrain", "forest"))};
            if (!std::isfinite(s.center.x) || !std::isfinite(s.center.y)) s.center = {0, 0};
            sites.push_back(s);
            // The lake goes to the first biome 2 region whose centre lies more than 30 from the
            // origin, which keeps its full depth away from there.
            if (s.biome == 2 && !has_lake && glm::length(s.center) > 30.0f) {
                has_lake = true;
                lake_center = s.center;
            }
        }
    } else {
        // Without regions three default sites are used, and has_lake stays false even though one
        // of them is biome 2.
        sites = {{{0, 0}, 0}, {{80, 0}, 1}, {{-80, 0}, 2}};
    }

    // The hill stands here unless a point of interest moves it. The first "poi" settles the
    // matter: the loop ends there even if its coordinates are not finite, and the default then
    // remains.
    hill_center = {400.0f, 400.0f};
    const eng::Variant points = m.is_object() ? m.value("points", eng::Variant()) : eng::Variant();
    if (points.is_array()) {
        for (const auto& p : points) {
            if (eng::get_string(p, "kind") != "poi") continue;
            eng::Vec2 c{float(eng::get_number(p, "x", 0.0)), float(eng::get_number(p, "z", 0.0))};
            if (std::isfinite(c.x) && std::isfinite(c.y)) hill_center = c;
            break;
        }
    }
}

// Hashes a cell, a salt and the world seed into a repeatable value from 0 up to but not including
// 1, in steps of 1/65536. Different salts give one cell separate values, and negative cells simply
// wrap when made unsigned.
double Terrain::_hash01(int64_t a, int64_t b, int64_t salt) const {
    // Wrap-around arithmetic on unsigned 64-bit values.
    uint64_t h = uint64_t(a) * 374761393u + uint64_t(b) * 668265263u + uint64_t(salt) * 1442695041u +
                 uint64_t(world_seed) * 1274126177u;
    h &= 2147483647u;
    h = ((h ^ (h >> 13)) * 1274126177u) & 2147483647u;
    h ^= h >> 16;
    return double(h & 65535u) / 65536.0;
}

// Gives the cell's site, or none inside CORE_RADIUS, where the configured sites stand alone.
// Either answer is cached, so this const method does write to _grid_sites.
std::optional<Terrain::Site> Terrain::_grid_site(int i, int j) const {
    auto it = _grid_sites.find({i, j});
    if (it != _grid_sites.end()) return it->second;
    std::optional<Site> site;
    // The offset runs from 0.15 to 0.85 of a cell, so a site stays inside its own cell and
    // neighbours are at least 0.3 of a cell apart.
    eng::Vec2 c{float((i + 0.15 + 0.7 * _hash01(i, j, 1)) * GRID_CELL),
                float((j + 0.15 + 0.7 * _hash01(i, j, 2)) * GRID_CELL)};
    if (glm::length(c) >= CORE_RADIUS) {
        double r = _hash01(i, j, 3);
        // About 42% of the sites get biome 0, 32% biome 1 and 26% biome 2.
        site = Site{c, r < 0.42 ? 0 : r < 0.74 ? 1 : 2};
    }
    _grid_sites.emplace(ChunkKey{i, j}, site);
    return site;
}

Terrain::Weights Terrain::biome_weights(float x, float z) const {
    // The point is shifted by noise before distances are measured, so borders wander instead of
    // running straight between sites. The swapped, doubled coordinates sample another place in the
    // noise than the height does.
    float wob = noise.get2(2.0f * z, 2.0f * x) * 10.0f;
    eng::Vec2 p{x + wob, z - wob};
    float near_d = std::numeric_limits<float>::infinity(), next_d = near_d;
    int near_b = 0, next_b = 0;
    auto visit = [&](const Site& s) {
        float d = glm::length(p - s.center);
        if (d < near_d) {
            next_d = near_d;
            next_b = near_b;
            near_d = d;
            near_b = s.biome;
        } else if (d < next_d) {
            next_d = d;
            next_b = s.biome;
        }
    };
    for (const Site& s : sites) visit(s);
    int gx = int(std::floor(p.x / GRID_CELL)), gz = int(std::floor(p.y / GRID_CELL));
    // The 3 by 3 block of cells around the shifted point is enough to look through, as a site
    // beyond it is more than 1.15 cells away.
    for (int j = gz - 1; j <= gz + 1; ++j)
        for (int i = gx - 1; i <= gx + 1; ++i)
            if (auto s = _grid_site(i, j)) visit(*s);
    // With a single site the second distance stays infinite and the nearest biome takes all.
    float k = 0.5f + 0.5f * (std::isinf(next_d) ? 1.0f : std::clamp((next_d - near_d) / 12.0f, 0.0f, 1.0f));
    Weights w{0, 0, 0};
    // Added rather than assigned, so two sites of the same biome sum to 1.
    w[near_b] += k;
    w[next_b] += 1.0f - k;
    return w;
}

// Ties go to the lower index.
int Terrain::dominant(const Weights& w) {
    if (w[0] >= w[1] && w[0] >= w[2]) return 0;
    return w[1] >= w[2] ? 1 : 2;
}

int Terrain::biome_index(float x, float z) const { return dominant(biome_weights(x, z)); }

float Terrain::_height_with(float x, float z, const Weights& w) const {
    float h = noise.get2(x, z) * 9.0f + detail.get2(x, z) * 0.6f;
    if (w[1] > 0.0f) {
        // Biome 1 is raised, then flattened: at full weight the second step multiplies the height
        // by 0.61, so with all noise at 0 the ground lies at 7 * 0.61 = 4.27.
        h += w[1] * (7.0f + noise.get2(x * 0.5f, z * 0.5f) * 2.0f);
        h = lerpf(h, 0.35f * h, 0.6f * w[1]);
    }
    h -= 5.0f * w[2];
    // The bowl is 11 deep within 8 of the lake's centre and fades out at 34.
    if (has_lake) h -= 11.0f * smoothstep(34.0f, 8.0f, glm::length(eng::Vec2(x, z) - lake_center));
    eng::Vec2 dh = eng::Vec2(x, z) - hill_center;
    h += 9.0f * std::exp(-glm::dot(dh, dh) / 260.0f);
    // Applied last, so it also scales the lake and hill. Relief shrinks to about 48% at the origin
    // and is back to full from a distance of 14.
    h *= 0.4f + 0.6f * smoothstep(0.0f, 18.0f, glm::length(eng::Vec2(x, z)) + 4.0f);
    return h;
}

float Terrain::raw_height(float x, float z) const { return _height_with(x, z, biome_weights(x, z)); }

Terrain::ChunkKey Terrain::chunk_of(float x, float z) {
    // floor, not truncation, so x = -1 falls in chunk -1 and not in chunk 0.
    return {int(std::floor(x / CHUNK)), int(std::floor(z / CHUNK))};
}

bool Terrain::has_chunk(int cx, int cz) const { return _chunk_heights.count({cx, cz}) != 0; }

void Terrain::drop_chunk(int cx, int cz) {
    // Both grids are written together by build_chunk_mesh and must go together.
    _chunk_heights.erase({cx, cz});
    _chunk_weights.erase({cx, cz});
}

float Terrain::chunk_min_height(int cx, int cz) const {
    auto it = _chunk_heights.find({cx, cz});
    if (it == _chunk_heights.end() || it->second.empty()) return 0.0f;
    return *std::min_element(it->second.begin(), it->second.end());
}

std::shared_ptr<eng::Mesh> Terrain::build_chunk_mesh(int cx, int cz) {
    // n is the number of vertices along a side; e adds one sample beyond each edge, used for the
    // normals there.
    const int res = chunk_res, n = res + 1, e = res + 3;
    const float c = cell(), ox = CHUNK * float(cx), oz = CHUNK * float(cz);
    std::vector<float> ext_h(size_t(e) * e);
    std::vector<Weights> inner_w(size_t(n) * n);
    for (int j = 0; j < e; ++j)
        for (int i = 0; i < e; ++i) {
            // Index 1 is the chunk's own first vertex. Neighbouring chunks sample the same
            // positions along their common edge, so heights and normals meet there without a seam.
            float x = ox + float(i - 1) * c, z = oz + float(j - 1) * c;
            Weights w = biome_weights(x, z);
            ext_h[size_t(j) * e + i] = _height_with(x, z, w);
            if (i >= 1 && i <= n && j >= 1 && j <= n) inner_w[size_t(j - 1) * n + (i - 1)] = w;
        }
    auto H = [&](int i, int j) { return ext_h[size_t(j + 1) * e + (i + 1)]; };  // inner coordinates

    std::vector<eng::Vec3> ground(3, DEFAULT_GROUND);
    for (size_t b = 0; b < 3 && b < biomes.size(); ++b)
        if (biomes[b]) ground[b] = {biomes[b]->ground_color.r, biomes[b]->ground_color.g, biomes[b]->ground_color.b};

    eng::Surface s;
    s.positions.reserve(size_t(n) * n);
    s.normals.reserve(size_t(n) * n);
    s.colors.reserve(size_t(n) * n);
    s.uvs.reserve(size_t(n) * n);
    std::vector<float> heights(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Weights& w = inner_w[size_t(j) * n + i];
            float h = H(i, j);
            heights[size_t(j) * n + i] = h;
            // The height differences span two cells, hence 2 * c upwards; level ground gives (0,
            // 1, 0).
            eng::Vec3 normal = glm::normalize(
                eng::Vec3(-(H(i + 1, j) - H(i - 1, j)), 2.0f * c, -(H(i, j + 1) - H(i, j - 1))));
            eng::Vec3 col = ground[0] * w[0] + ground[1] * w[1] + ground[2] * w[2];
            // Rock begins where the normal's y falls below 0.82, a slope of about 35 degrees, and
            // covers fully at 0.6, about 53 degrees.
            col = lerp3(col, ROCK_COLOR, smoothstep(0.82f, 0.6f, normal.y));
            if (h < LAKE_LEVEL + 0.6f)
                col = lerp3(col, SALT_COLOR, smoothstep(LAKE_LEVEL + 0.6f, LAKE_LEVEL - 0.4f, h) * w[2]);
            // Alpha carries the share of biome 0 on gentle ground: none at a normal y of 0.75 or
            // less, the full weight from 0.9.
            float alpha = w[0] * smoothstep(0.75f, 0.9f, normal.y);
            s.positions.emplace_back(ox + float(i) * c, h, oz + float(j) * c);
            s.normals.push_back(normal);
            s.colors.emplace_back(col, alpha);
            s.uvs.emplace_back(float(i) / float(res), float(j) / float(res));
        }
    s.indices.reserve(size_t(res) * res * 6);
    for (int j = 0; j < res; ++j)
        for (int i = 0; i < res; ++i) {
            uint32_t a = uint32_t(j * n + i);
            // Each cell is split along the diagonal from a + 1 to a + n. height_at uses the same
            // split, so change both together or objects will float or sink.
            s.indices.insert(s.indices.end(), {a, a + 1, a + uint32_t(n), a + 1, a + uint32_t(n) + 1, a + uint32_t(n)});
        }
    s.material = _terrain_mat;
    _chunk_heights[{cx, cz}] = std::move(heights);
    _chunk_weights[{cx, cz}] = std::move(inner_w);
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// Keeps every second vertex of a mesh from build_chunk_mesh and hangs skirts on its edges to cover
// gaps beside finer neighbours. res must be the even resolution near was built with: a res of 4
// turns 5 by 5 vertices into 3 by 3.
std::shared_ptr<eng::Mesh> Terrain::far_chunk_mesh(const eng::Mesh& near, int res) {
    const eng::Surface& fine = near.surfaces().at(0);
    const int n = res + 1, half = res / 2, m = half + 1;
    auto fine_at = [&](int i, int j) { return size_t(j) * size_t(n) + size_t(i); };
    eng::Surface s;
    s.material = fine.material;
    auto copy_vertex = [&](size_t from, const eng::Vec3& position) {
        s.positions.push_back(position);
        // Optional attributes are copied when the source has them, which keeps the lists as long
        // as the positions.
        if (!fine.normals.empty()) s.normals.push_back(fine.normals[from]);
        if (!fine.colors.empty()) s.colors.push_back(fine.colors[from]);
        if (!fine.uvs.empty()) s.uvs.push_back(fine.uvs[from]);
        return uint32_t(s.positions.size() - 1);
    };
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) copy_vertex(fine_at(2 * i, 2 * j), fine.positions[fine_at(2 * i, 2 * j)]);
    for (int j = 0; j < half; ++j)
        for (int i = 0; i < half; ++i) {
            uint32_t a = uint32_t(j * m + i);
            s.indices.insert(s.indices.end(), {a, a + 1, a + uint32_t(m), a + 1, a + uint32_t(m) + 1, a + uint32_t(m)});
        }
    // The skirts, facing out of the chunk (the edges are walked around it): along each edge, at
    // every fine vertex, from the higher of the fine and coarse edges down below the lower one.
    struct Edge {
        int i0, j0, di, dj;
    };
    const Edge edges[] = {{0, 0, 1, 0}, {res, 0, 0, 1}, {res, res, -1, 0}, {0, res, 0, -1}};
    for (const Edge& edge : edges) {
        uint32_t prev_top = 0, prev_bottom = 0;
        for (int k = 0; k <= res; ++k) {
            const int i = edge.i0 + edge.di * k, j = edge.j0 + edge.dj * k;
            const size_t at = fine_at(i, j);
            // k0 and k1 are the coarse vertices on either side of k: 3 lies between 2 and 4. At
            // the end of the edge k1 is held to res.
            const int k0 = k - k % 2, k1 = std::min(k0 + 2, res);
            const float h0 = fine.positions[fine_at(edge.i0 + edge.di * k0, edge.j0 + edge.dj * k0)].y;
            const float h1 = fine.positions[fine_at(edge.i0 + edge.di * k1, edge.j0 + edge.dj * k1)].y;
            const float coarse = k % 2 ? 0.5f * (h0 + h1) : h0, own = fine.positions[at].y;
            eng::Vec3 p = fine.positions[at];
            // With a fine height of 5 and a coarse one of 4, the skirt runs from 5 down to
            // SKIRT_DEPTH below 4, so it spans the gap whichever edge is higher.
            p.y = std::max(own, coarse);
            const uint32_t top = copy_vertex(at, p);
            p.y = std::min(own, coarse) - SKIRT_DEPTH;
            const uint32_t bottom = copy_vertex(at, p);
            if (k > 0) s.indices.insert(s.indices.end(), {prev_top, prev_bottom, top, top, prev_bottom, bottom});
            prev_top = top;
            prev_bottom = bottom;
        }
    }
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->add_surface(std::move(s));
    return mesh;
}

// Gives the height of the drawn triangle under the point when the chunk is built, and the exact
// noise height otherwise. The two differ slightly between vertices, so a height may shift when a
// chunk is built or dropped.
float Terrain::height_at(float x, float z) const {
    auto [cx, cz] = chunk_of(x, z);
    auto it = _chunk_heights.find({cx, cz});
    if (it == _chunk_heights.end()) return raw_height(x, z);
    const int res = chunk_res, n = res + 1;
    const float c = cell();
    // Stopping just short of res keeps i + 1 and j + 1 inside the grid.
    float fx = std::clamp((x - CHUNK * float(cx)) / c, 0.0f, float(res) - 0.001f);
    float fz = std::clamp((z - CHUNK * float(cz)) / c, 0.0f, float(res) - 0.001f);
    int i = int(fx), j = int(fz);
    float tx = fx - float(i), tz = fz - float(j);
    const std::vector<float>& hs = it->second;
    float h00 = hs[size_t(j) * n + i], h10 = hs[size_t(j) * n + i + 1];
    float h01 = hs[size_t(j + 1) * n + i], h11 = hs[size_t(j + 1) * n + i + 1];
    // The near triangle is measured from h00, the far one from h11. With h00 = 2, h10 = 4, h01 =
    // 3, tx = 0.25 and tz = 0.5, the result is 2 + 0.5 + 0.5 = 3.
    if (tx + tz <= 1.0f) return h00 + (h10 - h00) * tx + (h01 - h00) * tz;
    return h11 + (h01 - h11) * (1.0f - tx) + (h10 - h11) * (1.0f - tz);
}

// Rise over run from central differences 0.8 to each side, so 1 means 45 degrees. The samples may
// fall in different chunks.
float Terrain::slope_at(float x, float z) const {
    const float d = 0.8f;
    float gx = height_at(x + d, z) - height_at(x - d, z);
    float gz = height_at(x, z + d) - height_at(x, z - d);
    return std::sqrt(gx * gx + gz * gz) / (2.0f * d);
}

// Takes the weights of the nearest stored vertex without blending, so they change in steps of a
// cell; an unbuilt chunk falls back to the full computation.
Terrain::Weights Terrain::weights_fast(float x, float z) const {
    auto [cx, cz] = chunk_of(x, z);
    auto it = _chunk_weights.find({cx, cz});
    if (it == _chunk_weights.end()) return biome_weights(x, z);
    const int res = chunk_res;
    const float c = cell();
    int i = std::clamp(int(std::round((x - CHUNK * float(cx)) / c)), 0, res);
    int j = std::clamp(int(std::round((z - CHUNK * float(cz)) / c)), 0, res);
    return it->second[size_t(j) * (res + 1) + i];
}

}  // namespace tv
