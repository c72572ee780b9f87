// The scanner's pulse: a thin luminous shell, brightest at its rim as seen from the camera, that
// fades out as the wave spreads.
uniform float fade;

void fragment() {
    float facing = abs(dot(normalize(NORMAL), VIEW_DIR));
    float rim = pow(1.0 - facing, 3.0);
    vec3 color = vec3(0.18, 0.83, 0.88);
    ALBEDO = vec3(0.0);
    EMISSION = color * (0.4 + 2.2 * rim) * fade;
    ALPHA = clamp((0.04 + 0.7 * rim) * fade, 0.0, 1.0);
}
