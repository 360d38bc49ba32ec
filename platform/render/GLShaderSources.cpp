/*
 * Holds the GLSL text of the renderer's passes and hands it out as C strings; no OpenGL call is
 * made here. The sources lack a #version line, so GLShaderProgram has to put its header in front
 * before they compile. Pieces that passes share are joined to a pass's own text on the first call.
 * The passes feed each other: the depth pass writes normals and depth, the occlusion pass makes a
 * darkening map of them, the blur smooths it, and the lit shader samples it beside the shadow and
 * floor contact maps. Varying names tie each vertex stage to its fragment stage.
 */
#include "platform/render/GLShaderSources.h"

#include <string>

namespace {
// What the mesh passes read: the vertex buffer layout and the object's matrices.
const char* const kMeshInputs = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
)GLSL";

// What the full-screen passes over the depth buffer read.
const char* const kDepthPassInputs = R"GLSL(
in vec2 vUV;
uniform sampler2D uDepth;

// The stored depth back in -1..1.
float NdcDepth(vec2 uv) { return texture(uDepth, uv).r * 2.0 - 1.0; }
)GLSL";

// An angle per pixel from interleaved gradient noise, to turn sample patterns
// so that they blur into soft edges instead of bands.
const char* const kPixelAngle = R"GLSL(
uniform vec2 uPixelOrigin;  // where the bound buffer's first pixel is on the output
float PixelAngle() {
    vec2 p = gl_FragCoord.xy + uPixelOrigin;
    return 6.2831853 * fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}
)GLSL";
}  // namespace

// Lighting is worked out in world space, so uNormalMatrix has to bring normals to world space for
// this program. The normal leaves here unnormalised, because interpolation would shorten it again;
// the fragment stage normalises it. The UV passes through untouched, since the main texture and
// the occlusion map each apply their own scale and offset later.
const char* GLShaderSources::LitVertex() {
    static const std::string source = std::string(kMeshInputs) + R"GLSL(
layout(location = 2) in vec2 aUV;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vec4 wp = uModel * vec4(aPosition, 1.0);
    vWorldPos = wp.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    gl_Position = uViewProj * wp;
}
)GLSL";
    // The pointer stays good after the return only because the string is static; from a plain
    // local it would dangle.
    return source.c_str();
}

// Two programs share one body and differ only in the defines in front of it. The full one takes 12
// shadow taps and reads the screen occlusion and floor contact; the fast one takes 4 taps and
// holds both factors at 1.0, so it never reads uAOOn or uContactOn. Unlit surfaces return early,
// before exposure and tone mapping. A point outside the shadow map counts as lit, so the map's
// border casts no false shadow.
const char* GLShaderSources::LitFragment(bool fast) {
    // A software rasteriser runs both sides of every branch, so what the cheap frame leaves
    // out must be left out of its program: the screen and floor occlusion, and most shadow taps.
    static const std::string sources[2] = {std::string("#define SHADOW_TAPS 12\n"),
                                           std::string("#define SHADOW_TAPS 4\n#define NO_OCCLUSION\n")};
    // Lights come packed in three vec4s. Position w below 0.5 means directional, with xyz pointing
    // towards the light; above 1.5 means a spot, whose outer cone cosine is in the spot vector's
    // w. Colour w is the range, where the light reaches zero: at 2 m of a 4 m range, q is 0.25,
    // fade 0.9375, and the attenuation 0.879 / 5, about 0.18. Only light 0 can be shadowed, so the
    // shadow map's light must be packed first. MAX_LIGHTS and the sixteen LIGHT lines have to
    // change together.
    static const std::string body = std::string(kPixelAngle) + R"GLSL(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
layout(location = 0) out vec4 fragColor;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uMainTexST;
uniform sampler2D uOcclusionMap;
uniform vec4 uOcclusionST;
uniform float uOcclusionStrength;
uniform float uSmoothness;
uniform float uMetallic;
uniform vec3 uEmission;
uniform float uDoubleSided;
uniform float uUnlit;

uniform vec3 uCameraPos;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform float uReflection;
uniform float uExposure;

#define MAX_LIGHTS 16
uniform int uLightCount;
uniform vec4 uLightPos[MAX_LIGHTS];
uniform vec4 uLightColor[MAX_LIGHTS];
uniform vec4 uLightSpot[MAX_LIGHTS];

uniform float uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform float uShadowRadius;
uniform float uNormalBias;
uniform float uReceiveShadows;

uniform float uAOOn;
uniform sampler2D uAOTex;
uniform vec4 uAOViewport;

uniform float uContactOn;
uniform sampler2D uContactTex;
uniform vec4 uContactRect;  // plan origin (x, z) and one over its size
uniform float uContactGround;
uniform float uContactStrength;

const float PI = 3.14159265;
#if SHADOW_TAPS == 12
const vec2 POISSON[12] = vec2[12](
    vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
    vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
    vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));
#else
const vec2 POISSON[4] = vec2[4](vec2(-0.6, -0.25), vec2(0.25, -0.6), vec2(0.6, 0.25), vec2(-0.25, 0.6));
#endif

vec3 Hemisphere(vec3 n) {
    float y = n.y;
    return y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, y) : mix(uAmbientEquator, uAmbientGround, -y);
}

// What glossy surfaces mirror: the ambient gradient plus a soft bright band,
// like the light boxes of a photo studio, so lacquer and metal read as such.
vec3 Environment(vec3 r, float rough) {
    vec3 base = Hemisphere(r);
    float band = smoothstep(0.12, 0.4, r.y) * (1.0 - smoothstep(0.6, 0.9, r.y));
    vec3 sharp = base + band * uAmbientSky * 1.5;
    return mix(sharp, base, rough);
}

float ShadowAt(vec3 worldPos, vec3 n) {
    vec4 sp = uShadowMatrix * vec4(worldPos + n * uNormalBias, 1.0);
    vec3 p = sp.xyz / sp.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // A disc of taps turned per pixel.
    float angle = PixelAngle();
    float s = sin(angle);
    float c = cos(angle);
    mat2 rot = mat2(c, s, -s, c);
    float sum = 0.0;
    for (int i = 0; i < SHADOW_TAPS; ++i)
        sum += texture(uShadowMap, vec3(p.xy + rot * POISSON[i] * uShadowRadius, p.z));
    return sum / float(SHADOW_TAPS);
}

// Floor-level surfaces facing up lose light under what overhangs them closely.
float GroundContact(vec3 n) {
    if (uContactOn < 0.5 || n.y < 0.5 || vWorldPos.y > uContactGround + 0.03) return 1.0;
    vec2 uv = (vWorldPos.xz - uContactRect.xy) * uContactRect.zw;
    return 1.0 - texture(uContactTex, uv).r * uContactStrength;
}

float DistributionGGX(float NoH, float a) {
    float a2 = a * a;
    float f = (NoH * a2 - NoH) * NoH + 1.0;
    return a2 / (PI * f * f + 1e-7);
}

float VisibilitySmith(float NoV, float NoL, float a) {
    float k = a * 0.5;
    return 0.25 / ((NoV * (1.0 - k) + k) * (NoL * (1.0 - k) + k) + 1e-5);
}

vec3 FresnelSchlick(vec3 f0, float u) {
    float k = 1.0 - u;
    float k2 = k * k;
    return f0 + (1.0 - f0) * (k2 * k2 * k);
}

vec3 EnvironmentBRDF(vec3 f0, float rough, float NoV) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = rough * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * NoV)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

// Linear up to 0.7, then a soft shoulder: material colours stay true while
// highlights roll off instead of clipping.
vec3 ToneMap(vec3 x) {
    const float k = 0.7;
    vec3 over = max(x - k, 0.0);
    return min(x, vec3(k)) + (1.0 - k) * (1.0 - exp(-over / (1.0 - k)));
}

vec3 ToSRGB(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

// What one light adds; the first directional light may cast the shadow.
vec3 Direct(vec4 lp, vec4 lc, vec4 ls, bool first, vec3 n, vec3 v, float NoV, float a, vec3 f0, vec3 diffuse) {
    vec3 l;
    float atten = 1.0;
    if (lp.w < 0.5) {
        l = lp.xyz;
    } else {
        vec3 d = lp.xyz - vWorldPos;
        float dist = length(d);
        l = d / max(dist, 1e-4);
        float q = dist / lc.w;
        q *= q;
        float fade = clamp(1.0 - q * q, 0.0, 1.0);
        atten = fade * fade / (dist * dist + 1.0);
        if (lp.w > 1.5) {
            float outer = ls.w;
            atten *= smoothstep(outer, outer + (1.0 - outer) * 0.35, dot(-l, ls.xyz));
        }
    }
    float NoL = dot(n, l);
    if (NoL <= 0.0 || atten <= 0.0) return vec3(0.0);
    if (first && uShadowOn > 0.5 && uReceiveShadows > 0.5) atten *= mix(1.0, ShadowAt(vWorldPos, n), uShadowStrength);
    vec3 h = normalize(l + v);
    float NoH = max(dot(n, h), 0.0);
    vec3 F = FresnelSchlick(f0, max(dot(v, h), 0.0));
    vec3 spec = DistributionGGX(NoH, a) * VisibilitySmith(NoV, NoL, a) * F;
    return (diffuse * (1.0 - F) + spec * PI) * lc.rgb * (NoL * atten);
}

void main() {
    vec4 albedo = uColor * texture(uMainTex, vUV * uMainTexST.xy + uMainTexST.zw);
    if (uUnlit > 0.5) {
        fragColor = vec4(ToSRGB(albedo.rgb), albedo.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (uDoubleSided > 0.5 && !gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    float NoV = max(dot(n, v), 1e-4);
    float rough = clamp(1.0 - uSmoothness, 0.04, 1.0);
    float a = rough * rough;
    vec3 f0 = mix(vec3(0.04), albedo.rgb, uMetallic);
    vec3 diffuse = albedo.rgb * (1.0 - uMetallic);

    float occlusion = mix(1.0, texture(uOcclusionMap, vUV * uOcclusionST.xy + uOcclusionST.zw).r, uOcclusionStrength);
#ifndef NO_OCCLUSION
    float screenAO = uAOOn > 0.5 ? texture(uAOTex, (gl_FragCoord.xy - uAOViewport.xy) * uAOViewport.zw).r : 1.0;
    float contact = GroundContact(n);
#else
    // Moving frames have neither occlusion nor floor contact.
    float screenAO = 1.0;
    float contact = 1.0;
#endif
    occlusion *= screenAO * contact;
    // Not physical, but contact darkening on direct light too grounds the furniture.
    float directAO = mix(1.0, screenAO, 0.5) * contact;

    vec3 color = vec3(0.0);
    // Unrolled, so every light's uniforms are read at a fixed index.
#define LIGHT(k) \
    if (uLightCount > k) color += Direct(uLightPos[k], uLightColor[k], uLightSpot[k], k == 0, n, v, NoV, a, f0, diffuse);
    LIGHT(0) LIGHT(1) LIGHT(2) LIGHT(3) LIGHT(4) LIGHT(5) LIGHT(6) LIGHT(7)
    LIGHT(8) LIGHT(9) LIGHT(10) LIGHT(11) LIGHT(12) LIGHT(13) LIGHT(14) LIGHT(15)
    color *= directAO;
    color += diffuse * Hemisphere(n) * occlusion;
    vec3 r = reflect(-v, n);
    color += Environment(r, rough) * EnvironmentBRDF(f0, rough, NoV) * (uReflection * occlusion);
    color += uEmission;
    fragColor = vec4(ToSRGB(ToneMap(color * uExposure)), albedo.a);
}
)GLSL";
    // The defines must come before the body, whose #if and #ifndef tests read them. Both variants
    // are joined on the first call, whichever is asked for, and `body` and `sources` have to be
    // initialised above this line.
    static const std::string full[2] = {sources[0] + body, sources[1] + body};
    // Index 1 is the fast program, matching the order of `sources`; swapping the entries there
    // would swap the two qualities.
    return full[fast ? 1 : 0].c_str();
}

// Serves passes that need depth and, where wanted, a normal. The normal's space is whatever
// uNormalMatrix gives: the occlusion pass combines it with view-space positions, so for that pass
// the matrix has to include the view's rotation, unlike in the lit program.
const char* GLShaderSources::DepthVertex() {
    static const std::string source = std::string(kMeshInputs) + R"GLSL(
out vec3 vViewNormal;
void main() {
    vViewNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)GLSL";
    return source.c_str();
}

// Packs the normal from -1..1 into 0..1 so that an unsigned colour buffer can hold it: (0, 0, 1)
// is stored as (0.5, 0.5, 1.0). AmbientOcclusionFragment undoes this with * 2.0 - 1.0, so the two
// must stay in step. Depth needs no code, as the rasteriser writes it.
const char* GLShaderSources::DepthFragment() {
    // A bare literal lives as long as the program, so sources with no shared piece need no static
    // string.
    return R"GLSL(
in vec3 vViewNormal;
layout(location = 0) out vec4 fragNormal;
void main() {
    fragNormal = vec4(normalize(vViewNormal) * 0.5 + 0.5, 1.0);
}
)GLSL";
}

// Makes one triangle that covers the whole viewport from gl_VertexID alone, so it needs a draw of
// three vertices and no vertex buffer. IDs 0, 1 and 2 give p = (0,0), (2,0), (0,2), hence clip
// corners (-1,-1), (3,-1), (-1,3). The parts beyond the screen are clipped, and vUV runs from 0 to
// 1 over what is left. A single triangle also avoids the diagonal seam of a quad.
const char* GLShaderSources::FullscreenVertex() {
    return R"GLSL(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";
}

const char* GLShaderSources::AmbientOcclusionFragment() {
    // The shared pieces go first because GLSL needs NdcDepth and PixelAngle declared before use.
    // uProj and uInvProj must be inverses of each other and match the projection that wrote
    // uDepth, or samples land on the wrong pixels.
    static const std::string source = std::string(kDepthPassInputs) + kPixelAngle + R"GLSL(
layout(location = 0) out vec4 fragAO;
uniform sampler2D uNormals;
uniform mat4 uInvProj;
uniform mat4 uProj;
uniform float uRadius;
uniform float uStrength;

vec3 ViewPos(vec2 uv) {
    vec4 p = uInvProj * vec4(uv * 2.0 - 1.0, NdcDepth(uv), 1.0);
    return p.xyz / p.w;
}

const vec3 KERNEL[16] = vec3[16](
    vec3(0.054, 0.021, 0.072), vec3(-0.081, 0.062, 0.049), vec3(0.031, -0.107, 0.087), vec3(-0.066, -0.049, 0.134),
    vec3(0.171, 0.043, 0.098), vec3(-0.132, 0.151, 0.112), vec3(0.065, 0.219, 0.154), vec3(-0.247, -0.083, 0.171),
    vec3(0.201, -0.254, 0.139), vec3(-0.118, -0.319, 0.251), vec3(0.377, 0.131, 0.203), vec3(-0.302, 0.328, 0.287),
    vec3(0.173, 0.471, 0.335), vec3(-0.521, -0.178, 0.366), vec3(0.462, -0.447, 0.392), vec3(-0.205, -0.652, 0.514));

void main() {
    float raw = texture(uDepth, vUV).r;
    if (raw >= 1.0) {
        fragAO = vec4(1.0);
        return;
    }
    vec3 p = ViewPos(vUV);
    vec3 n = normalize(texture(uNormals, vUV).xyz * 2.0 - 1.0);
    // A turned tangent frame per pixel; the blur pass hides the pattern.
    float angle = PixelAngle();
    vec3 rnd = vec3(cos(angle), sin(angle), 0.0);
    vec3 t = normalize(rnd - n * dot(rnd, n));
    mat3 tbn = mat3(t, cross(n, t), n);
    float occluded = 0.0;
    for (int i = 0; i < 16; ++i) {
        vec3 s = p + tbn * KERNEL[i] * uRadius;
        vec4 clip = uProj * vec4(s, 1.0);
        vec2 suv = clip.xy / clip.w * 0.5 + 0.5;
        float sceneZ = ViewPos(suv).z;
        float range = smoothstep(0.0, 1.0, uRadius / max(abs(p.z - sceneZ), 1e-4));
        occluded += (sceneZ >= s.z + 0.02 * uRadius ? 1.0 : 0.0) * range;
    }
    float ao = 1.0 - occluded / 16.0 * uStrength;
    fragAO = vec4(vec3(clamp(ao, 0.0, 1.0)), 1.0);
}
)GLSL";
    return source.c_str();
}

// Blurs along uDirection only, nine taps at a time, so a full blur takes two runs with the
// directions at right angles. Each Gaussian weight is cut by the depth gap to the centre: a gap of
// 0.05 halves it, a gap of 1 leaves about a twentieth. The centre tap always weighs 1, so the
// division is never by zero. LinearDepth holds for a perspective projection, and uNear and uFar
// must be those that wrote uDepth: stored 0 then gives uNear and stored 1 gives uFar.
const char* GLShaderSources::BlurFragment() {
    static const std::string source = std::string(kDepthPassInputs) + R"GLSL(
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform vec2 uDirection;
uniform float uNear;
uniform float uFar;

float LinearDepth(vec2 uv) {
    float d = NdcDepth(uv);
    return 2.0 * uNear * uFar / (uFar + uNear - d * (uFar - uNear));
}

void main() {
    // Depth-aware: neighbours across an edge do not bleed into each other.
    float centre = LinearDepth(vUV);
    float sum = 0.0;
    float weight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        vec2 uv = vUV + uDirection * uTexel * float(i);
        float w = exp(-float(i * i) / 8.0);
        w *= 1.0 / (1.0 + abs(LinearDepth(uv) - centre) * 20.0);
        sum += texture(uSource, uv).r * w;
        weight += w;
    }
    fragColor = vec4(vec3(sum / weight), 1.0);
}
)GLSL";
    return source.c_str();
}

// Run twice: the first pass turns heights into overhang values and blurs them one way, the second
// blurs that result the other way, so uStepUV has to change direction between them. Height is
// depth times uHeightRange, which is true only for a linear, orthographic depth. With a reach of
// 0.4 m, a surface 0.1 m up hides 0.84, one at 0.4 m nothing, and one under 4 mm counts as
// standing on the floor. The output is the amount hidden, which the lit shader subtracts from 1.
const char* GLShaderSources::GroundContactFragment() {
    // Spots with no caster keep the cleared depth; at 1.0 that reads as uHeightRange, so the range
    // must be at least uReach or empty floor would darken.
    static const std::string source = std::string(kDepthPassInputs) + R"GLSL(
layout(location = 0) out vec4 fragContact;
uniform sampler2D uSource;   // the first pass's result, read by the second
uniform float uFirstPass;
uniform float uHeightRange;  // metres the depth range spans upwards from the floor
uniform float uReach;
uniform vec2 uStepUV;        // one tap along the pass's direction

// How much the surface overhead at uv hides from the floor: nothing when it stands
// on the floor (a leg, a plinth) or is high up.
float Overhang(vec2 uv) {
    float h = texture(uDepth, uv).r * uHeightRange;
    return step(0.004, h) * (1.0 - smoothstep(0.0, uReach, h));
}

// A separable Gaussian over the overhangs: across the plan, then along it.
void main() {
    float sum = 0.0;
    float weight = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float t = float(i) / 7.0;
        float w = exp(-2.5 * t * t);
        vec2 uv = vUV + uStepUV * float(i);
        sum += w * (uFirstPass > 0.5 ? Overhang(uv) : texture(uSource, uv).r);
        weight += w;
    }
    fragContact = vec4(vec3(sum / weight), 1.0);
}
)GLSL";
    return source.c_str();
}

// Positions are in the units of uScreen with the origin at the bottom left, as y is not flipped
// here: on a 1920x1080 screen (960, 270) lands at (0, -0.5) in clip space.
const char* GLShaderSources::OverlayVertex() {
    return R"GLSL(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";
}

// With uAlphaOnly set, the texture's red channel is taken as coverage and its colour as white, so
// one-channel images take the vertex colour: red 0.5 under (1, 0, 0, 0.8) gives (1, 0, 0, 0.4).
// The colour is not multiplied by that alpha, so blending has to do it. No exposure, tone mapping
// or sRGB conversion happens here; colours go out as given.
const char* GLShaderSources::OverlayFragment() {
    return R"GLSL(
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
uniform float uAlphaOnly;
void main() {
    vec4 t = texture(uTexture, vUV);
    if (uAlphaOnly > 0.5) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = t * vColor;
}
)GLSL";
}
