// generate-assets OUTDIR: writes the hand model, the module's bitmaps and the
// program icon into OUTDIR. The output is the same, byte for byte, on every run and machine;
// run it with the source tree's resources/ folder as OUTDIR to update them.
#include <cstdio>
#include <string>

#include "byte_writer.h"
#include "hand_mesh.h"
#include "icon.h"
#include "ms3d_writer.h"
#include "pictures.h"
#include "skin_texture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate-assets OUTDIR\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    // Pale skin, light tan, brown and a very dark red; the first is also the
    // look of every hand when skin tones are off.
    const Colour skinTones[4] = {{217.0, 166.0, 141.0}, {222.0, 180.0, 137.0}, {169.0, 86.0, 46.0}, {84.0, 0.0, 0.0}};

    struct Output {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Output> outputs;
    const HandMesh hand = BuildHandMesh();
    outputs.push_back({"hand.ms3d", WriteHandModel(hand)});
    outputs.push_back({"bitmap-102.bmp", EncodeBitmap24(PaintLogo())});
    outputs.push_back({"bitmap-103.bmp", EncodeFontStrip()});
    for (int i = 0; i < 4; ++i)
        outputs.push_back({"bitmap-" + std::to_string(105 + i) + ".bmp", EncodeBitmap24(PaintSkin(skinTones[i]))});
    outputs.push_back({"bitmap-109.bmp", EncodeBitmap24(PaintSkullTile())});
    outputs.push_back({"bitmap-110.bmp", EncodeBitmap24(PaintAboutPicture(hand, PaintSkin(skinTones[0])))});
    outputs.push_back({"knucklebrawl.ico", EncodeIcon(hand, PaintSkin(skinTones[0]))});

    for (const Output& output : outputs)
        if (!WriteBytesToFile(folder + output.name, output.bytes)) {
            std::fprintf(stderr, "generate-assets: cannot write %s%s\n", folder.c_str(), output.name.c_str());
            return 1;
        }
    return 0;
}
