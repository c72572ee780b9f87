// Grass blades: dark teal at the root, bright at the tip, swaying with the tip.
void vertex() {
    float t = UV.y;
    float phase = TIME * 2.1 + VERTEX.x * 3.0;
    VERTEX.x += sin(phase) * 0.07 * t * t;
    VERTEX.z += cos(phase * 0.7) * 0.05 * t * t;
}

void fragment() {
    vec3 root = vec3(0.02, 0.07, 0.06);
    vec3 tip = vec3(0.1, 0.5, 0.4);
    ALBEDO = mix(root, tip, UV.y);
    EMISSION = vec3(0.05, 0.35, 0.3) * 0.25 * UV.y * UV.y;
    ALPHA = 1.0;
    ROUGHNESS = 0.9;
}
