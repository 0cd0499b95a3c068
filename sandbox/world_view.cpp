/*
 * Builds a picture of the simulated host's world from flat polygons and paints it through SDL
 * without a depth buffer. CollectWorldFaces turns the ground, buildings and characters into faces;
 * each list is sorted by distance, and the faces are then culled, moved into view space, clipped,
 * cut into triangle fans, coloured per corner and projected. Drawing order alone decides what
 * covers what, so apron, tiles and solids must be emitted in that sequence. The host's state is
 * read afresh at each call and nothing is kept between frames.
 */
#include "world_view.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "hostsim/hostsim.h"

namespace sandbox {

namespace {

// Faces may reach this far beyond the screen's sides before they are cut:
// SDL then never sees huge coordinates, and no edge of the cut shows.
constexpr double kSideMargin = 1.2;
// The ground: tiles of a checkerboard around the square, and a plain apron
// beyond them out to the horizon.
constexpr float kTileSize = 5;
// 80 tiles of 5 units span 400, so the board reaches 200 units each way from the world's origin.
constexpr int kTilesAcross = 80;
constexpr float kApronHalfSize = 4000;
constexpr Colour kTileLight = {112, 156, 96};
constexpr Colour kTileDark = {96, 138, 82};
constexpr Colour kBuildingColours[] = {{186, 170, 150}, {160, 164, 176}, {196, 150, 120}, {150, 160, 140}};
constexpr Colour kPlayerColour = {204, 56, 48};
constexpr Colour kCharacterColours[] = {{56, 96, 200}, {220, 190, 60}, {90, 170, 200}, {150, 90, 180}};
constexpr Colour kHeadColour = {232, 194, 160};
// Light from above and to one side, and fog that starts beyond the square.
constexpr Vector3 kSun = {0.36f, 0.27f, 0.89f};
constexpr double kAmbient = 0.55;
constexpr double kFogStart = 40, kFogFull = 240, kFogMost = 0.9;

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Each product is widened to double first, so the sums used for lengths and facing tests lose
// little to float rounding.
double Dot(const Vector3& a, const Vector3& b) { return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Along(const Vector3& origin, const Vector3& axis, float t) {
    return {origin.x + axis.x * t, origin.y + axis.y * t, origin.z + axis.z * t};
}

// The six sides of a box (corner `origin`, edges ex, ey, ez forming a
// right-handed frame), each counter-clockwise seen from outside.
void AddBox(std::vector<Face>& out, Vector3 origin, Vector3 ex, Vector3 ey, Vector3 ez, Colour colour,
            bool withBottom) {
    auto corner = [&](int i, int j, int k) {
        return Along(Along(Along(origin, ex, static_cast<float>(i)), ey, static_cast<float>(j)), ez,
                     static_cast<float>(k));
    };
    // The winding makes Cross of the first two edges point outwards: for +x it is ey x (ey + ez) =
    // ey x ez, which lies along +ex. FacesCamera and Shade depend on that, so a row listed the
    // other way round would vanish from outside.
    const int sides[6][4][3] = {
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // +x
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},  // -x
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // +y
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // -y
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // +z
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // -z
    };
    // The bottom is the last row of the table, so stopping after five sides leaves out just that
    // one.
    for (int s = 0; s < (withBottom ? 6 : 5); ++s) {
        Face face{};
        face.count = 4;
        face.colour = colour;
        for (int c = 0; c < 4; ++c) face.corners[c] = corner(sides[s][c][0], sides[s][c][1], sides[s][c][2]);
        out.push_back(face);
    }
}

// Needs x0 < x1 and y0 < y1: the corners then run counter-clockwise from above and the quad shows
// to a camera over the ground.
Face GroundQuad(float x0, float y0, float x1, float y1, Colour colour) {
    const float z = hostsim::kGroundLevel;
    return Face{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, 4, colour, false};
}

// A character: a body and a head, turned with its matrix; its origin stands
// one unit above the ground.
void AddCharacter(std::vector<Face>& out, const Matrix& m, Colour body) {
    const Vector3 right = m.Row(0), forward = m.Row(1), up = m.Row(2), at = m.Row(3);
    // Sizes are in the character's own axes: the box is centred on the origin sideways and in
    // depth, while bottom and top are heights along its up axis, negative below the origin.
    auto box = [&](float halfWidth, float halfDepth, float bottom, float top, Colour colour) {
        Vector3 origin = Along(Along(Along(at, right, -halfWidth), forward, -halfDepth), up, bottom);
        const Vector3 ex = Along({0, 0, 0}, right, 2 * halfWidth);
        const Vector3 ey = Along({0, 0, 0}, forward, 2 * halfDepth);
        const Vector3 ez = Along({0, 0, 0}, up, top - bottom);
        AddBox(out, origin, ex, ey, ez, colour, true);
    };
    // The body starts at -1.0, which is ground level for an upright character, and the head sits
    // 0.02 above the body's top.
    box(0.35f, 0.2f, -1.0f, 0.7f, body);
    box(0.18f, 0.18f, 0.72f, 1.08f, kHeadColour);
    // The nose shows which way it faces.
    const Vector3 nose = Along(at, forward, 0.18f);
    // The nose starts on the head's front side, 0.18 forward, and sticks out 0.1; -0.06 with a
    // width of 0.12 centres it.
    Vector3 origin = Along(Along(nose, right, -0.06f), up, 0.84f);
    AddBox(out, origin, Along({0, 0, 0}, right, 0.12f), Along({0, 0, 0}, forward, 0.1f),
           Along({0, 0, 0}, up, 0.1f), body, true);
}

// Brightness from the plane of the first three corners: 0.55 for a side turned away from the sun,
// nearly 1 for one facing it. A flat roof gets 0.55 + 0.45 * 0.89, about 0.95. Corners that span
// no area have no normal and get the ambient light, which avoids a division by zero.
double Shade(const Face& face) {
    const Vector3 normal = Cross(Minus(face.corners[1], face.corners[0]), Minus(face.corners[2], face.corners[0]));
    const double length = std::sqrt(Dot(normal, normal));
    if (length == 0) return kAmbient;
    return kAmbient + (1 - kAmbient) * std::max(0.0, Dot(normal, kSun) / length);
}

// Fog grows linearly between the two distances and stops at 0.9, so even far faces keep a tenth of
// their own colour. At 140 units it is (140 - 40) / 200 * 0.9 = 0.45.
Colour Fogged(Colour c, double shade, double distance) {
    const double fog = std::clamp((distance - kFogStart) / (kFogFull - kFogStart), 0.0, 1.0) * kFogMost;
    auto mix = [&](uint8_t base, uint8_t sky) {
        const double lit = std::min(255.0, base * shade);
        return static_cast<uint8_t>(std::lround(lit + (sky - lit) * fog));
    };
    return {mix(c.r, kSkyColour.r), mix(c.g, kSkyColour.g), mix(c.b, kSkyColour.b)};
}

// Whether the face's front is turned toward the camera.
bool FacesCamera(const View& view, const Face& face) {
    if (face.twoSided) return true;
    const Vector3 normal = Cross(Minus(face.corners[1], face.corners[0]), Minus(face.corners[2], face.corners[0]));
    // The normal is compared with the line from the camera to a corner: below 0 they oppose each
    // other and the front shows. A face seen exactly edge-on gives 0 and is dropped.
    return Dot(normal, Minus(face.corners[0], view.position)) < 0;
}

// The mean of the corners stands for the whole face, so the order is approximate for large faces
// that lie close together. The count must not be 0.
double DistanceToCentre(const View& view, const Face& face) {
    Vector3 centre{0, 0, 0};
    for (int i = 0; i < face.count; ++i) centre = Along(centre, face.corners[i], 1.0f / face.count);
    const Vector3 d = Minus(centre, view.position);
    return std::sqrt(Dot(d, d));
}

// Far faces first, so that nearer ones cover them.
void SortFarFirst(const View& view, std::vector<Face>& faces) {
    // Distances are worked out once per face and sorted with their indices. The stable sort leaves
    // equally distant faces in their incoming order, so they do not swap places for no reason.
    std::vector<std::pair<double, size_t>> order;
    order.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) order.emplace_back(DistanceToCentre(view, faces[i]), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Face> sorted;
    sorted.reserve(faces.size());
    for (const auto& [distance, i] : order) sorted.push_back(faces[i]);
    faces.swap(sorted);
}

void AddTriangles(const View& view, const Face& face, WorldTriangles& out) {
    if (!FacesCamera(view, face)) return;
    std::vector<ViewPoint> polygon;
    for (int i = 0; i < face.count; ++i) polygon.push_back(ToView(view, face.corners[i]));
    polygon = ClipToView(view, polygon);
    if (polygon.size() < 3) return;
    const double shade = Shade(face);
    // A fan around corner 0: four corners give (0, 1, 2) and (0, 2, 3). This holds because
    // clipping a convex polygon leaves it convex.
    for (size_t i = 2; i < polygon.size(); ++i) {
        for (const ViewPoint& p : {polygon[0], polygon[i - 1], polygon[i]}) {
            out.points.push_back(Project(view, p));
            // The distance is taken at each clipped corner, not once per face, so fog changes
            // gradually across a large face such as the apron.
            out.colours.push_back(Fogged(face.colour, shade, std::sqrt(p.x * p.x + p.y * p.y + p.depth * p.depth)));
        }
    }
}

// One side of the clip: keeps the part where `inside` >= 0.
template <typename Distance>
std::vector<ViewPoint> ClipAgainst(const std::vector<ViewPoint>& in, Distance inside) {
    std::vector<ViewPoint> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const ViewPoint& a = in[i];
        const ViewPoint& b = in[(i + 1) % in.size()];
        // An edge whose ends lie on different sides gets a new corner where the distance is 0.
        // With da = 3 and db = -1, t is 0.75. The signs differ there, so da - db cannot be 0.
        // Empty input skips the loop and stays empty.
        const double da = inside(a), db = inside(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.depth + (b.depth - a.depth) * t});
        }
    }
    return out;
}

}  // namespace

ScreenPoint Project(const View& view, const ViewPoint& p) {
    const projection::ScreenPosition at = projection::ToScreen(view, p);
    return {static_cast<float>(at.x), static_cast<float>(at.y)};
}

std::vector<ViewPoint> ClipToView(const View& view, const std::vector<ViewPoint>& polygon) {
    // Half the picture's width at depth 1, widened by the margin: with width 800 and focal 400 it
    // is 1.2, so at depth 10 points are kept up to 12 to either side.
    const double sideX = kSideMargin * view.width / 2.0 / view.focal;
    const double sideY = kSideMargin * view.height / 2.0 / view.focal;
    // The near plane comes first, so the side cuts work on what is left in front of the camera.
    // AddTriangles relies on this when it projects the result.
    std::vector<ViewPoint> p = ClipAgainst(polygon, [](const ViewPoint& v) { return v.depth - kNearPlane; });
    p = ClipAgainst(p, [&](const ViewPoint& v) { return sideX * v.depth - v.x; });
    p = ClipAgainst(p, [&](const ViewPoint& v) { return sideX * v.depth + v.x; });
    p = ClipAgainst(p, [&](const ViewPoint& v) { return sideY * v.depth - v.y; });
    p = ClipAgainst(p, [&](const ViewPoint& v) { return sideY * v.depth + v.y; });
    return p;
}

void CollectWorldFaces(std::vector<Face>& ground, std::vector<Face>& solids) {
    ground.clear();
    solids.clear();
    const float half = kTileSize * kTilesAcross / 2;
    for (int i = 0; i < kTilesAcross; ++i)
        for (int j = 0; j < kTilesAcross; ++j) {
            const float x = -half + kTileSize * static_cast<float>(i), y = -half + kTileSize * static_cast<float>(j);
            ground.push_back(GroundQuad(x, y, x + kTileSize, y + kTileSize, (i + j) % 2 ? kTileDark : kTileLight));
        }
    size_t index = 0;
    for (const hostsim::Building& b : hostsim::Buildings()) {
        // Colours go round in a cycle of four: the fifth building has the first one's colour
        // again.
        const Colour colour = kBuildingColours[index++ % std::size(kBuildingColours)];
        AddBox(solids, b.min, {b.max.x - b.min.x, 0, 0}, {0, b.max.y - b.min.y, 0}, {0, 0, b.max.z - b.min.z},
               colour, false);
    }
    const HostTable& host = hostsim::Table();
    const auto* player = host.HostPlayerCharacter->As<CharacterRecord>();
    for (int slot = 0; slot < hostsim::kCharacterSlots; ++slot) {
        CharacterRecord* character = hostsim::Character(slot);
        // The matrix test must stay ahead of AddCharacter, which dereferences the matrix; a slot
        // without one, or one the host calls invalid, is left out.
        if (character->matrix.IsNull() || !host.HostIsCharacterValid(character)) continue;
        const Colour colour =
            character == player ? kPlayerColour : kCharacterColours[slot % std::size(kCharacterColours)];
        AddCharacter(solids, *character->matrix.As<Matrix>(), colour);
    }
}

WorldTriangles TriangulateWorld(const View& view) {
    std::vector<Face> ground, solids;
    CollectWorldFaces(ground, solids);
    // The two lists are sorted apart because a near tile would otherwise be painted over a
    // building standing further away.
    SortFarFirst(view, ground);
    SortFarFirst(view, solids);
    WorldTriangles triangles;
    // The apron lies under everything, so it goes first whatever its distance.
    const float a = kApronHalfSize;
    // The apron shares the tiles' height, so nothing but its place in the order puts it beneath
    // them.
    AddTriangles(view, GroundQuad(-a, -a, a, a, kTileDark), triangles);
    for (const Face& face : ground) AddTriangles(view, face, triangles);
    for (const Face& face : solids) AddTriangles(view, face, triangles);
    return triangles;
}

void DrawWorld(SDL_Renderer* renderer, int width, int height) {
    // The sky fill replaces the old picture instead of blending with it. The renderer keeps this
    // blend mode and draw colour afterwards, so later drawing must set its own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, kSkyColour.r, kSkyColour.g, kSkyColour.b, 255);
    SDL_RenderFillRect(renderer, nullptr);
    const HostTable& host = hostsim::Table();
    const View view = ViewFromHostCamera(*host.HostCameraMatrix, projection::HostFieldOfView(host), width, height);
    const WorldTriangles triangles = TriangulateWorld(view);
    std::vector<SDL_Vertex> vertices(triangles.points.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Colour c = triangles.colours[i];
        vertices[i].position = {triangles.points[i].x, triangles.points[i].y};
        vertices[i].color = {c.r, c.g, c.b, 255};
        vertices[i].tex_coord = {0, 0};
    }
    // With no index list SDL takes the vertices three at a time in the given order, which
    // preserves the far-to-near sequence. No texture is bound, so the texture coordinates do not
    // matter.
    if (!vertices.empty())
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

}  // namespace sandbox
