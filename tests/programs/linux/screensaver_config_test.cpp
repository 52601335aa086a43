// What the screensaver daemon's settings program and a reader of the manual
// are told, checked against the program they describe: every command line
// the settings description can produce runs, its defaults are the program's,
// and the manual and --help name every option the table gives the program.
// Also the frame-rate readout that the description's check box turns on.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/fps_overlay.h"
#include "kit/png_file.h"
#include "kit/run_options.h"
#include "tests/programs/linux/host_run.h"
#include "tests/support/temp_folder.h"

namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

struct Description {
    std::vector<Element> elements;  // in document order, the root first
    std::string text;               // of _description
    std::string error;              // why it does not parse
};

void OnStart(GMarkupParseContext*, const char* name, const char** names, const char** values, void* data, GError**)
{
    Element element{name, {}};
    for (int i = 0; names[i]; ++i)
        element.attributes[names[i]] = values[i];
    static_cast<Description*>(data)->elements.push_back(element);
}

void OnText(GMarkupParseContext* context, const char* text, gsize length, void* data, GError**)
{
    const char* element = g_markup_parse_context_get_element(context);
    if (element && std::string(element) == "_description")
        static_cast<Description*>(data)->text.append(text, length);
}

Description ReadDescription()
{
    Description description;
    const std::string xml = ReadWholeFile(KB_SOURCE_DIR "/packaging/knucklebrawl.xml");
    GMarkupParser parser = {OnStart, nullptr, OnText, nullptr, nullptr};
    GMarkupParseContext* context = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &description, nullptr);
    GError* error = nullptr;
    if (xml.empty())
        description.error = "missing";
    else if (!g_markup_parse_context_parse(context, xml.data(), gssize(xml.size()), &error) ||
             !g_markup_parse_context_end_parse(context, &error)) {
        description.error = error->message;
        g_error_free(error);
    }
    g_markup_parse_context_free(context);
    return description;
}

const Element* FindControl(const Description& description, const std::string& argumentPrefix)
{
    for (const Element& element : description.elements) {
        for (const char* key : {"arg", "arg-set"}) {
            const auto found = element.attributes.find(key);
            if (found != element.attributes.end() && found->second.rfind(argumentPrefix, 0) == 0)
                return &element;
        }
    }
    return nullptr;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string Attribute(const Element& element, const std::string& name)
{
    const auto found = element.attributes.find(name);
    return found == element.attributes.end() ? std::string() : found->second;
}

// The command line a number control gives for one of its values.
std::string NumberArgument(const Element& number, const std::string& value)
{
    std::string argument = Attribute(number, "arg");
    const size_t percent = argument.find('%');
    return percent == std::string::npos ? argument : argument.replace(percent, 1, value);
}

struct RenderRun {
    int status = -1;
    std::string frames;  // every frame's file, one after another
    std::string errors;
};

// A headless run of two frames with a fixed seed, the default settings and
// the given extra arguments.
RenderRun Render(const std::vector<std::string>& extra, int width = 64, int height = 48, int frames = 2)
{
    TempFolder folder;
    std::vector<std::string> arguments = {"--render", "out",
                                          "--frames", std::to_string(frames),
                                          "--size",   std::to_string(width) + "x" + std::to_string(height),
                                          "--fps",    "4",
                                          "--seed",   "9"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramRun host = RunHost(folder.path, arguments);
    RenderRun run;
    run.status = host.status;
    run.errors = host.err;
    for (int frame = 0; frame < frames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/out/frame-%04d.png", frame);
        run.frames += ReadWholeFile(folder.path + name);
    }
    return run;
}

TEST(ScreensaverConfig, DescribesTheSettingsInTheDocumentedFormat)
{
    const Description description = ReadDescription();
    ASSERT_TRUE(description.error.empty()) << description.error;
    ASSERT_FALSE(description.elements.empty());
    const Element& root = description.elements.front();
    EXPECT_EQ(root.name, "screensaver");
    EXPECT_EQ(Attribute(root, "name"), "knucklebrawl");
    EXPECT_FALSE(Attribute(root, "_label").empty());
    EXPECT_GT(Words(description.text).size(), 20u) << "a short description of the scene";

    const std::set<std::string> documented = {"screensaver",
                                              "command",
                                              "boolean",
                                              "number",
                                              "select",
                                              "option",
                                              "string",
                                              "file",
                                              "xscreensaver-text",
                                              "xscreensaver-image",
                                              "xscreensaver-updater",
                                              "video",
                                              "hgroup",
                                              "vgroup",
                                              "_description"};
    for (const Element& element : description.elements)
        EXPECT_TRUE(documented.contains(element.name)) << element.name;

    struct Slider {
        const char* argument;
        const char *low, *high, *defaultValue;
    };
    for (const Slider& slider : {Slider{"-hands ", "10", "100", "20"}, Slider{"-hand-size ", "50", "400", "200"},
                                 Slider{"-delay ", "0", "100000", "30000"}}) {
        const Element* number = FindControl(description, slider.argument);
        ASSERT_NE(number, nullptr) << slider.argument;
        EXPECT_EQ(number->name, "number");
        EXPECT_EQ(Attribute(*number, "type"), "slider");
        EXPECT_EQ(Attribute(*number, "low"), slider.low) << slider.argument;
        EXPECT_EQ(Attribute(*number, "high"), slider.high) << slider.argument;
        EXPECT_EQ(Attribute(*number, "default"), slider.defaultValue) << slider.argument;
    }
    // The frame rate is the daemon's speed: more delay is slower.
    EXPECT_EQ(Attribute(*FindControl(description, "-delay "), "convert"), "invert");
    // A check box passes only what differs from the default (all three are
    // off by default), so an unchanged box leaves the settings file to decide.
    for (const char* check : {"-background", "-skin-tones", "-fps"}) {
        const Element* box = FindControl(description, check);
        ASSERT_NE(box, nullptr) << check;
        EXPECT_EQ(box->name, "boolean");
        EXPECT_EQ(Attribute(*box, "arg-set"), check);
        EXPECT_FALSE(box->attributes.contains("arg-unset")) << check;
    }
}

// Every command line the settings program can make runs, and its defaults
// are the program's: a slider at its default draws what no option draws.
TEST(ScreensaverConfig, EveryArgumentItCanProduceRunsAndDefaultsChangeNothing)
{
    const Description description = ReadDescription();
    ASSERT_TRUE(description.error.empty()) << description.error;
    const RenderRun plain = Render({});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_FALSE(plain.frames.empty());

    int produced = 0;
    for (const Element& element : description.elements) {
        if (element.name == "number") {
            const bool changesTheScene = NumberArgument(element, "").rfind("-delay", 0) != 0;
            for (const char* value : {"low", "high", "default"}) {
                const std::string argument = NumberArgument(element, Attribute(element, value));
                const RenderRun run = Render(Words(argument));
                ++produced;
                EXPECT_EQ(run.status, 0) << argument << ": " << run.errors;
                const bool same = run.frames == plain.frames;
                if (std::string(value) == "default" || !changesTheScene)
                    EXPECT_TRUE(same) << argument << " draws something else than no option";
                else
                    EXPECT_FALSE(same) << argument << " changed nothing";
            }
        }
        for (const char* key : {"arg", "arg-set", "arg-unset"}) {
            if (element.name == "number" || !element.attributes.contains(key))
                continue;
            const std::string argument = Attribute(element, key);
            const RenderRun run = Render(Words(argument));
            ++produced;
            EXPECT_EQ(run.status, 0) << argument << ": " << run.errors;
            // Unset is the default; set shows something else.
            EXPECT_EQ(run.frames == plain.frames, std::string(key) == "arg-unset") << argument;
        }
    }
    EXPECT_EQ(produced, 3 * 3 + 3);
}

// The settings reach the module: the crowd's size and the hands' growth.
TEST(ScreensaverConfig, HandsAndHandSizeReachTheScene)
{
    TempFolder folder;
    const ProgramRun run =
        RunHost(folder.path, {"--simulate", "8", "--fps", "20", "--seed", "7", "-hands", "100", "-hand-size", "400"});
    EXPECT_EQ(run.status, 0);
    const std::string& output = run.out;
    EXPECT_NE(output.find(" pair 0 with 99\n"), std::string::npos) << "a crowd of 100 pairs from both ends";
    EXPECT_NE(output.find(", grows to 5.0000\n"), std::string::npos) << "a winner of 400 % grows by a quarter";
    EXPECT_EQ(output.find(", grows to 2.5000\n"), std::string::npos) << "no winner of the stored 200 %";
}

// The readout is drawn in its corner box and nowhere else, and leaves the
// GL state as it found it: the next frames are the same outside the box.
TEST(ScreensaverConfig, FrameRateReadoutStaysInItsCornerAndLeavesTheSceneAlone)
{
    constexpr int WIDTH = 160, HEIGHT = 120, FRAMES = 4;
    const OverlayBox box = FpsOverlayBox(WIDTH, HEIGHT);
    ASSERT_GT(box.width, 0);
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const char* variant : {"plain", "readout"}) {
        std::vector<std::string> arguments = {"--render", variant, "--frames", "4", "--size",      "160x120",
                                              "--fps",    "4",     "--seed",   "3", "--background"};
        if (std::string(variant) == "readout")
            arguments.push_back("--show-fps");
        ASSERT_EQ(RunHost(folder.path, arguments).status, 0) << variant;
    }
    for (int frame = 0; frame < FRAMES; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
        PngImage plain, readout;
        ASSERT_TRUE(ReadPng(folder.path + "/plain" + name, &plain));
        ASSERT_TRUE(ReadPng(folder.path + "/readout" + name, &readout));
        int outside = 0, inside = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const size_t at = (size_t(y) * WIDTH + size_t(x)) * 4;
                const bool differs = std::memcmp(&plain.rgba[at], &readout.rgba[at], 4) != 0;
                const bool inBox =
                    x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
                (inBox ? inside : outside) += differs;
            }
        EXPECT_EQ(outside, 0) << "frame " << frame;
        // The first reading comes after half a second: two frames at 4 per second.
        if (frame == 0)
            EXPECT_EQ(inside, 0);
        else
            EXPECT_GT(inside, box.width * box.height / 4) << "frame " << frame;
    }
}

// The option names a text mentions: words that start with one or two dashes.
std::set<std::string> OptionNames(const std::string& text)
{
    static const std::regex option(R"((^|[\s,(\[])(--?[a-z][a-z-]*))");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator(); ++match)
        names.insert((*match)[2]);
    return names;
}

TEST(ScreensaverConfig, ManualAndHelpNameEveryOptionOfTheTable)
{
    // The program's options as the table has them: each listed one by its
    // name, and every one-dash spelling of screensaver daemons.
    std::set<std::string> fromTable;
    for (const RunOption& option : RUN_OPTIONS) {
        if (!(option.hosts & ON_LINUX))
            continue;
        if (option.entry != HelpEntry::Unlisted)
            fromTable.insert(option.name);
        if (option.oneDash)
            fromTable.insert(option.oneDash);
    }
    EXPECT_TRUE(fromTable.contains("--window-id"));
    EXPECT_TRUE(fromTable.contains("-fps"));

    // The manual's source with its escapes undone: \- is a dash, \fX a font.
    std::string manual = ReadWholeFile(KB_SOURCE_DIR "/packaging/knucklebrawl.6");
    ASSERT_FALSE(manual.empty());
    manual = std::regex_replace(manual, std::regex(R"(\\f[BIRP])"), "");
    manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
    manual = std::regex_replace(manual, std::regex(R"(^\.[A-Z]+ )", std::regex::multiline), " ");
    EXPECT_EQ(OptionNames(manual), fromTable);

    const ProgramRun run = RunProgram({KB_KNUCKLEBRAWL_HOST_PATH, "--help"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(OptionNames(run.out), fromTable);
}

}  // namespace
