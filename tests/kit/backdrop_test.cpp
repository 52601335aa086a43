// The host's backdrop against the hands the game can draw: hands of the
// darkest tenth of the game's colours must stand out from it, and the
// lightest tenth must not glare against it. Each hand is drawn with the
// module's light, skin texture and colour tinting, on the host's view and
// backdrop, and compared pixel by pixel with the backdrop drawn alone.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "crowd/crowd.h"
#include "kit/headless_gl.h"
#include "kit/scene_view.h"
#include "render/lighting.h"

namespace {

constexpr int SIZE = 128;

// Display values are sRGB; these are the CIE definitions (D65 white).
double Linear(uint8_t value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

struct Lab {
    double l, a, b;
};

double LabCurve(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

Lab ToLab(const uint8_t* rgb)
{
    const double r = Linear(rgb[0]), g = Linear(rgb[1]), b = Linear(rgb[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE(const Lab& p, const Lab& q)
{
    return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

double Luminance(const uint8_t* rgb)
{
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

struct GameColour {
    float r, g, b;
    double luminance;  // of the hand's skin tinted by it
};

// The game's colours are three draws of 0.00 to 0.99, all equally likely;
// every eleventh hundredth of each channel samples them evenly. They are
// ranked by the luminance of the skin texture's average colour tinted by
// them, which is what the hand shows.
std::vector<GameColour> GameColoursByLuminance()
{
    const uint8_t skin[3] = {217, 166, 141};
    std::vector<GameColour> colours;
    for (int r = 0; r < 100; r += 11)
        for (int g = 0; g < 100; g += 11)
            for (int b = 0; b < 100; b += 11) {
                const uint8_t tinted[3] = {uint8_t(skin[0] * r / 100), uint8_t(skin[1] * g / 100),
                                           uint8_t(skin[2] * b / 100)};
                colours.push_back({r * 0.01f, g * 0.01f, b * 0.01f, Luminance(tinted)});
            }
    std::stable_sort(colours.begin(), colours.end(),
                     [](const GameColour& p, const GameColour& q) { return p.luminance < q.luminance; });
    return colours;
}

// The hand is seen from its six sides: turned about the vertical or about
// the horizontal.
struct Turn {
    double degrees, x, y;
};
constexpr Turn TURNS[] = {{0, 0, 1}, {90, 0, 1}, {180, 0, 1}, {270, 0, 1}, {90, 1, 0}, {270, 1, 0}};

// One frame's colour and which of its pixels the hand covers.
struct Frame {
    std::vector<uint8_t> rgba;
    std::vector<bool> hand;
};

class GlBackdrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = CreateHeadlessGl(SIZE, SIZE);
        ASSERT_NE(context, nullptr);
        SetHostView(SIZE, SIZE);
        // The module's own state from its setup.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_NORMALIZE);
        glCullFace(GL_BACK);
        SetupLighting();
        crowd.handCount = 1;
        crowd.BuildCrowd(nullptr);
        ASSERT_NE(crowd.hands, nullptr);
        Hand& hand = crowd.hands[0];
        ASSERT_TRUE(hand.IsUsable());
        hand.position = Vector3();
        hand.orientation = Matrix4();
        hand.mirrored = false;
        hand.size = 1.0f;
        // Framed to fill most of the picture, whatever the model's units.
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        for (const MeshGroup& group : hand.groups)
            for (uint16_t v = 0; v < group.vertexCount; ++v) {
                const Vector3 p = group.vertices[v].position;
                const float c[3] = {p.x, p.y, p.z};
                for (int i = 0; i < 3; ++i) {
                    low[i] = std::min(low[i], c[i]);
                    high[i] = std::max(high[i], c[i]);
                }
            }
        for (int i = 0; i < 3; ++i) {
            centre[i] = (low[i] + high[i]) / 2.0;
            reach = std::max(reach, double(high[i] - low[i]));
        }
    }
    void TearDown() override
    {
        crowd.ReleaseCrowd();
        DestroyHeadlessGl(context);
    }

    // The hand seen from one side, in `colour` (none: the backdrop alone),
    // as a host's frame shows it.
    Frame Draw(const Turn& turn, const GameColour* colour)
    {
        BeginHostFrame();
        gluLookAt(0.0, 0.0, reach * 1.1, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glRotated(turn.degrees, turn.x, turn.y, 0.0);
        glTranslated(-centre[0], -centre[1], -centre[2]);
        if (colour) {
            Hand& hand = crowd.hands[0];
            hand.colour = {colour->r, colour->g, colour->b};
            glEnable(GL_TEXTURE_2D);
            hand.DrawHand(false);
            glDisable(GL_TEXTURE_2D);
        }
        Frame frame;
        frame.rgba = ReadFramePixels(SIZE, SIZE);
        std::vector<float> depth(SIZE * SIZE);
        glReadPixels(0, 0, SIZE, SIZE, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        // Depth rows run bottom-up, the colour's top-down.
        frame.hand.resize(SIZE * SIZE);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                frame.hand[y * SIZE + x] = depth[(SIZE - 1 - y) * SIZE + x] < 1.0f;
        return frame;
    }

    HeadlessGl* context = nullptr;
    Crowd crowd;
    double centre[3] = {};
    double reach = 0.0;
};

// Stands out: half of the hand's pixels or more differ from the backdrop
// behind them by a CIE 1976 colour difference of at least 10, over four
// times the just-noticeable difference (about 2.3): a different colour at
// a glance rather than on close inspection. A near-black backdrop
// (0.02, 0.02, 0.05) gives the black hand under 4 and a dim navy one under 2.
TEST_F(GlBackdrop, HandsOfTheDarkestTenthStandOut)
{
    const std::vector<GameColour> colours = GameColoursByLuminance();
    for (const Turn& turn : TURNS) {
        const Frame backdrop = Draw(turn, nullptr);
        for (std::size_t i = 0; i < colours.size() / 10; ++i) {
            const GameColour& colour = colours[i];
            const Frame frame = Draw(turn, &colour);
            std::vector<double> differences;
            for (int p = 0; p < SIZE * SIZE; ++p)
                if (frame.hand[p])
                    differences.push_back(DeltaE(ToLab(&frame.rgba[p * 4]), ToLab(&backdrop.rgba[p * 4])));
            ASSERT_GT(differences.size(), std::size_t(SIZE * SIZE / 20)) << "the hand fills the picture";
            std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
            EXPECT_GE(differences[differences.size() / 2], 10.0)
                << "colour " << colour.r << ", " << colour.g << ", " << colour.b << " turned " << turn.degrees
                << " about " << turn.x << ", " << turn.y;
        }
    }
}

// Does not glare: the lit side of each of the lightest hands (the brightest
// tenth of its pixels) stays within ten times the luminance of the backdrop
// behind it, the ratio that lighting guidance for screen work allows between
// what is looked at and its wider surroundings. A near-black backdrop gives
// a few hundred times.
TEST_F(GlBackdrop, HandsOfTheLightestTenthDoNotGlare)
{
    const std::vector<GameColour> colours = GameColoursByLuminance();
    for (const Turn& turn : TURNS) {
        const Frame backdrop = Draw(turn, nullptr);
        for (std::size_t i = colours.size() - colours.size() / 10; i < colours.size(); ++i) {
            const GameColour& colour = colours[i];
            const Frame frame = Draw(turn, &colour);
            std::vector<double> hand;
            double behind = 0.0;
            for (int p = 0; p < SIZE * SIZE; ++p)
                if (frame.hand[p]) {
                    hand.push_back(Luminance(&frame.rgba[p * 4]));
                    behind += Luminance(&backdrop.rgba[p * 4]);
                }
            ASSERT_GT(hand.size(), std::size_t(SIZE * SIZE / 20)) << "the hand fills the picture";
            behind /= double(hand.size());
            const std::size_t lit = hand.size() * 9 / 10;
            std::nth_element(hand.begin(), hand.begin() + lit, hand.end());
            EXPECT_LE(hand[lit] / behind, 10.0) << "colour " << colour.r << ", " << colour.g << ", " << colour.b
                                                << " turned " << turn.degrees << " about " << turn.x << ", " << turn.y;
        }
    }
}

}  // namespace
