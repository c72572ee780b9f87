// The planet's sky: a deep zenith over a horizon band, a warm glow around the sun and, as the
// daylight fades, a field of faint stars.
uniform vec3 horizon_color;
uniform vec3 glow_color;
uniform float daylight;

float star_field(vec3 dir) {
    vec3 cell = floor(dir * 180.0);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    vec3 centre = (cell + 0.5) / 180.0;
    float d = length(dir - normalize(centre) * length(dir));
    return step(0.9965, h) * smoothstep(0.004, 0.0, d);
}

void sky() {
    float y = EYEDIR.y;
    vec3 zenith = mix(vec3(0.004, 0.008, 0.03), vec3(0.03, 0.12, 0.2), daylight);
    vec3 ground = horizon_color * 0.35;
    vec3 c = y >= 0.0 ? mix(horizon_color, zenith, pow(clamp(y, 0.0, 1.0), 0.45))
                      : mix(horizon_color, ground, pow(clamp(-y, 0.0, 1.0), 0.5));
    float toward_sun = max(dot(EYEDIR, u_sun_dir), 0.0);
    float band = 1.0 - clamp(abs(y) * 2.5, 0.0, 1.0);
    c += glow_color * (pow(toward_sun, 6.0) * 0.6 + band * 0.12);
    c += vec3(1.0, 0.85, 0.7) * smoothstep(0.9992, 0.9996, toward_sun) * daylight * 4.0;
    c += vec3(0.8, 0.9, 1.0) * star_field(EYEDIR) * (1.0 - daylight) * step(0.0, y);
    SKY_COLOR = c;
}
