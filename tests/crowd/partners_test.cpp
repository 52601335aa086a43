// Two partners playing a game with the embedded hand: from the moment they
// meet, through the shake and the reveal, each hand's skinned vertices stay
// on its own side of the plane between them; on the approach a pointing
// finger may reach over it by no more than its own last segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "crowd/hand.h"
#include "crowd_fixture.h"
#include "model/model.h"
#include "model/skeleton.h"
#include "resources/resource_ids.h"

namespace {

// A hand's vertex as the frame draws it: scaled by the hand's size (mirrored
// across x for a left hand), turned by its orientation, moved to its place.
Vector3 DrawnPoint(const Hand& hand, const MeshVertex& vertex)
{
    const float x = hand.mirrored ? -vertex.position.x : vertex.position.x;
    const Vector3 scaled(x * hand.size, vertex.position.y * hand.size, vertex.position.z * hand.size);
    const Vector3 turned = TransformPoint(hand.orientation, scaled);
    return Vector3(turned.x + hand.position.x, turned.y + hand.position.y, turned.z + hand.position.z);
}

// How far the hand reaches past the plane toward its partner (negative while
// it stays behind it), in units of its own size, with the plane dividing the
// distance between the two in proportion to their sizes.
double Overreach(const Hand& hand, const Hand& partner)
{
    const Vector3 between = VectorSubtract(partner.position, hand.position);
    const double distance = std::sqrt(VectorLengthSquared(between));
    const double share = double(hand.size) / (double(hand.size) + partner.size);
    double worst = -1e30;
    for (uint16_t g = 0; g < hand.groups.Size(); ++g)
        for (uint16_t i = 0; i < hand.groups[g].vertexCount; ++i) {
            const Vector3 d = VectorSubtract(DrawnPoint(hand, hand.groups[g].vertices[i]), hand.position);
            const double along =
                (double(d.x) * between.x + double(d.y) * between.y + double(d.z) * between.z) / distance;
            worst = std::max(worst, along - share * distance);
        }
    return worst / hand.size;
}

// The game's hand, loaded once: the model, its skeleton and the length of
// the index finger's last segment (from its joint to its farthest vertex),
// the fingertip a pointing hand may reach over by.
class Partners : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        model = new Model;
        ASSERT_TRUE(model->ReadFromResource(nullptr, HAND_MODEL));
        skeleton = new Skeleton;
        BuildSkeleton(*skeleton, *model, MODEL_SCALE);
        ASSERT_TRUE(skeleton->IsUsable());
        Hand rest;
        const uint32_t textures[1] = {0};
        rest.BuildInstance(*skeleton, *model, textures);
        ASSERT_TRUE(rest.IsUsable());
        int32_t tipJoint = -1;
        for (uint16_t j = 0; j < model->joints.Size(); ++j)
            if (std::strcmp(model->joints[j].name, "index3") == 0)
                tipJoint = j;
        ASSERT_GE(tipJoint, 0);
        // A built instance holds its vertices in the space of their joints.
        fingertip = 0.0;
        for (uint16_t i = 0; i < rest.groups[0].vertexCount; ++i) {
            const MeshVertex& v = rest.groups[0].vertices[i];
            if (v.jointIndex == tipJoint)
                fingertip = std::max(fingertip, std::sqrt(VectorLengthSquared(v.position)));
        }
        rest.Release();
    }
    static void TearDownTestSuite()
    {
        skeleton->Release();
        delete skeleton;
        model->Release();
        delete model;
    }

    static Model* model;
    static Skeleton* skeleton;
    static double fingertip;
};
Model* Partners::model = nullptr;
Skeleton* Partners::skeleton = nullptr;
double Partners::fingertip = 0.0;

struct PartnerCase {
    float sizeRatio;
    int32_t first;
    int32_t second;
};

std::vector<PartnerCase> AllCases()
{
    std::vector<PartnerCase> cases;
    for (float ratio : {1.0f, 1.25f, 1.5625f})
        for (int32_t a : {Rock, Paper, Scissors})
            for (int32_t b : {Rock, Paper, Scissors})
                cases.push_back({ratio, a, b});
    return cases;
}

// The largest overreach of either hand in each part of one game.
struct Reach {
    double approach = -1e30;
    double meeting = -1e30;  // shake and reveal
    bool met = false;
    bool revealed = false;
};

TEST_F(Partners, StayOnTheirSideOfThePlaneBetweenThem)
{
    ASSERT_GT(fingertip, 0.0);
    const char* names[] = {"rock", "paper", "scissors"};
    double worstApproach = -1e30;
    double worstMeeting = -1e30;
    for (const PartnerCase& c : AllCases()) {
        SetFrameDelta(FRAME);
        Hand hands[2];
        const uint32_t textures[1] = {0};
        const float sizes[2] = {2.0f, 2.0f * c.sizeRatio};
        for (int i = 0; i < 2; ++i) {
            hands[i].BuildInstance(*skeleton, *model, textures);
            ASSERT_TRUE(hands[i].IsUsable());
            hands[i].size = hands[i].targetSize = sizes[i];
            hands[i].partner = &hands[1 - i];
        }
        // A right hand and a left one, far apart and a little off line, the
        // first turned away: the game's steering settles them facing each
        // other long before they meet, as pairs do in play.
        hands[1].mirrored = true;
        hands[1].position = Vector3(3.0f, 1.0f, 8.0f * (sizes[0] + sizes[1]));
        hands[1].orientationAngles = Vector3(0.0f, 180.0f, 0.0f);
        hands[0].orientationAngles = Vector3(20.0f, 30.0f, 0.0f);
        for (Hand& hand : hands) {
            hand.orientation =
                MatrixFromEulerDegrees(hand.orientationAngles.x, hand.orientationAngles.y, hand.orientationAngles.z);
            hand.EnterState(Approach);
        }

        Reach reach;
        for (int step = 0; step < 60 * 30; ++step) {
            for (Hand& hand : hands)
                hand.UpdateHand(hands, 2);
            const int32_t state = hands[0].state;
            if (state == Shake && !reach.met) {
                reach.met = true;
                hands[0].choice = c.first;
                hands[1].choice = c.second;
            }
            if (state == Reveal)
                reach.revealed = true;
            const bool over = reach.revealed && state != Reveal;
            if (over || state < Approach)
                break;
            const double worst = std::max(Overreach(hands[0], hands[1]), Overreach(hands[1], hands[0]));
            if (reach.met)
                reach.meeting = std::max(reach.meeting, worst);
            else
                reach.approach = std::max(reach.approach, worst);
        }
        EXPECT_TRUE(reach.met && reach.revealed) << "the pair never played";
        // Both reaches and the fingertip are in units of the hand's size.
        std::printf("1:%.4g %s vs %s: approach %+.3f, shake and reveal %+.3f (of size; fingertip %.3f)\n", c.sizeRatio,
                    names[c.first], names[c.second], reach.approach, reach.meeting, fingertip);
        EXPECT_LE(reach.meeting, 0.0) << "1:" << c.sizeRatio << ' ' << names[c.first] << " vs " << names[c.second];
        EXPECT_LE(reach.approach, fingertip)
            << "1:" << c.sizeRatio << ' ' << names[c.first] << " vs " << names[c.second];
        worstApproach = std::max(worstApproach, reach.approach);
        worstMeeting = std::max(worstMeeting, reach.meeting);
        for (Hand& hand : hands)
            hand.Release();
    }
    std::printf("worst: approach %+.3f, shake and reveal %+.3f\n", worstApproach, worstMeeting);
}

}  // namespace
