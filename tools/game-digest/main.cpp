// game-digest: plays a seeded game without drawing and prints a digest of
// every bit of its state, so that two builds (another processor, another
// system) can show that they play the same game. No rendering context is
// needed: without one, the few OpenGL calls of an update do nothing.
//
//   game-digest [--seed S] [--hands N] [--frames N]
//
// One line per hundred frames: the frame and a 64-bit digest of the
// crowd's hands (placement, game state, poses and skinned vertices) and of
// the camera.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crowd/crowd.h"
#include "state/module_state.h"
#include "state/random.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int REPORT_EVERY = 100;

// FNV-1a over raw bytes.
struct Digest {
    uint64_t value = 14695981039346656037u;

    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211u;
    }
    template <typename T>
    void Add(const T& field)
    {
        Add(&field, sizeof field);
    }
};

void AddHand(Digest& digest, const Hand& hand, const Hand* hands)
{
    digest.Add(hand.state);
    digest.Add(hand.choice);
    digest.Add(hand.position);
    digest.Add(hand.heading);
    digest.Add(hand.orientationAngles);
    digest.Add(hand.orientation.m);
    digest.Add(hand.target);
    digest.Add(hand.angularVelocity);
    digest.Add(hand.turnRate);
    digest.Add(hand.mirrored);
    digest.Add(hand.size);
    digest.Add(hand.targetSize);
    digest.Add(hand.colour);
    digest.Add(hand.targetColour);
    digest.Add(hand.approachTimer);
    digest.Add(int32_t(hand.partner ? hand.partner - hands : -1));
    digest.Add(hand.animTime);
    digest.Add(hand.blendFactor);
    for (const JointPose& pose : hand.poses)
        digest.Add(pose.absoluteMatrix.m);
    for (const MeshGroup& group : hand.groups)
        digest.Add(group.vertices, size_t(group.vertexCount) * sizeof(MeshVertex));
}

uint64_t StateDigest(const Crowd& crowd)
{
    Digest digest;
    for (int32_t i = 0; i < crowd.UsableSlotCount(); ++i)
        AddHand(digest, crowd.hands[i], crowd.hands);
    const Camera& camera = crowd.camera;
    for (const Vector3& v : {camera.eye, camera.lookAt, camera.up, camera.orbitAngles, camera.orbitGoal})
        digest.Add(v);
    digest.Add(crowd.spawnTimer);
    return digest.value;
}

// long long: a seed takes 32 bits unsigned, more than a 32-bit long holds.
bool ParseNumber(const char* text, long long low, long long high, long long* value)
{
    char* end = nullptr;
    *value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && *value >= low && *value <= high;
}

}  // namespace

int main(int argc, char** argv)
{
    long long seed = 1, hands = 20, frames = 3600;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        long long* value = option == "--seed" ? &seed
            : option == "--hands"             ? &hands
            : option == "--frames"            ? &frames
                                              : nullptr;
        const long long high = option == "--seed" ? 4294967295LL : 100000;
        if (!value || i + 1 >= argc || !ParseNumber(argv[++i], 0, high, value)) {
            std::fprintf(stderr, "usage: game-digest [--seed S] [--hands N] [--frames N]\n");
            return 2;
        }
    }
    SeedRandom(uint32_t(seed));
    Crowd crowd;
    crowd.handCount = int32_t(hands);
    crowd.handSize = 200;
    crowd.BuildCrowd(nullptr);
    FrameClock.FrameDelta = FRAME;
    std::printf("seed %lld, %lld hands, %lld frames\n", seed, hands, frames);
    for (long long frame = 1; frame <= frames; ++frame) {
        crowd.UpdateCrowd();
        crowd.camera.UpdateCamera(crowd);
        if (frame % REPORT_EVERY == 0 || frame == frames)
            std::printf("%6lld %016" PRIx64 "\n", frame, StateDigest(crowd));
    }
    crowd.ReleaseCrowd();
    return 0;
}
