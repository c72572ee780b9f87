// Terrain chunks: the vertex colour is the blended biome ground; its alpha marks flat forest
// ground, which gets a grassy speckle. Fine value noise breaks up the flat colour. The biome
// records give their ground colours as linear reflectances, so the vertex colour is read as the
// mesh stores it (not decoded from sRGB).
#define COLOR_AS_STORED

void fragment() {
    vec3 p = WORLD_POSITION;
    float grain = value_noise3(p * 1.7) * 0.6 + value_noise3(p * 0.23) * 0.4;
    vec3 ground = COLOR.rgb * (0.86 + 0.28 * grain);
    vec3 grass = ground * vec3(0.8, 1.15, 0.95);
    ALBEDO = mix(ground, grass, COLOR.a * smoothstep(0.35, 0.65, value_noise3(p * 0.6)));
    ROUGHNESS = 0.95;
}
