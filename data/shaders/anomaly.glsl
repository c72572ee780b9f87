// A hovering rift: swirling violet light, brightest at the rim.
void fragment() {
    float facing = clamp(dot(NORMAL, VIEW_DIR), 0.0, 1.0);
    float swirl = 0.5 + 0.5 * sin(WORLD_POSITION.y * 3.0 + atan(NORMAL.z, NORMAL.x) * 4.0 + TIME * 1.5);
    vec3 c = mix(vec3(0.25, 0.1, 0.5), vec3(0.7, 0.55, 1.0), swirl);
    ALBEDO = c * 0.2;
    EMISSION = c * (0.6 + 2.0 * pow(1.0 - facing, 2.0));
    ALPHA = 0.35 + 0.5 * pow(1.0 - facing, 1.5);
}
