// A glowing translucent body of one colour; "strength" scales the glow.
uniform vec3 color;
uniform float strength;

void fragment() {
    float facing = clamp(dot(NORMAL, VIEW_DIR), 0.0, 1.0);
    float band = 0.85 + 0.15 * sin(WORLD_POSITION.y * 12.0 - TIME * 2.0);
    ALBEDO = color * 0.2;
    EMISSION = color * strength * band * (0.35 + pow(1.0 - facing, 2.0));
    ALPHA = 0.3 + 0.5 * pow(1.0 - facing, 1.5);
}
