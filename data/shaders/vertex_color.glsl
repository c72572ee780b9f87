// Vertex-coloured meshes: colour from the vertices, 1 - emissive strength in alpha.
// With "wind" = 1.0 the mesh sways, more the higher a vertex stands.
uniform float wind;

void vertex() {
    if (wind > 0.5) {
        float h = max(VERTEX.y, 0.0);
        float phase = TIME * 1.6 + VERTEX.x * 0.7 + VERTEX.z * 0.5;
        VERTEX.x += sin(phase) * 0.03 * h;
        VERTEX.z += cos(phase * 0.8) * 0.02 * h;
    }
}

void fragment() {
    ALBEDO = COLOR.rgb;
    EMISSION = COLOR.rgb * (1.0 - COLOR.a) * 2.5;
    ALPHA = 1.0;
    ROUGHNESS = 0.85;
}
