// The lake surface: slow swell, deep colour, a brighter rim where the view grazes it.
void vertex() {
    // Wave lengths that divide the 64 m plane, so neighbouring planes meet at their edges.
    VERTEX.y += sin(TIME * 0.9 + VERTEX.x * 0.3927) * 0.04 + cos(TIME * 0.7 + VERTEX.z * 0.2945) * 0.04;
}

void fragment() {
    float facing = clamp(dot(NORMAL, VIEW_DIR), 0.0, 1.0);
    float rim = pow(1.0 - facing, 3.0);
    float ripple = sin(WORLD_POSITION.x * 0.8 + TIME * 1.3) * sin(WORLD_POSITION.z * 0.7 - TIME * 1.1);
    ALBEDO = mix(vec3(0.01, 0.06, 0.09), vec3(0.05, 0.25, 0.3), rim) + vec3(0.01, 0.03, 0.03) * ripple;
    EMISSION = vec3(0.02, 0.12, 0.14) * rim;
    ALPHA = mix(0.72, 0.95, rim);
    ROUGHNESS = 0.08;
    METALLIC = 0.2;
}
