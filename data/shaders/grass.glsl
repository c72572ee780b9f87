// Grass blades: dark teal at the root, bright at the tip, swaying with the tip.
void vertex() {
    float t = UV.y;
    float phase = TIME * 2.1 + VERTEX.x * 3.0;
    VERTEX.x += sin(phase) * 0.07 * t * t;
    VERTEX.z += cos(phase * 0.7) * 0.05 * t * t;
}

void fragment() {
    vec3 root = vec3(0.012, 0.05, 0.045);
    vec3 tip = vec3(0.06, 0.34, 0.28);
    ALBEDO = mix(root, tip, UV.y);
    EMISSION = tip * 0.08 * UV.y * UV.y;
    ALPHA = 1.0;
    ROUGHNESS = 0.9;
}
