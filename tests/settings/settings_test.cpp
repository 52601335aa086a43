#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "settings/settings.h"
#include "tests/settings/expect_settings.h"
#include "tests/support/temp_folder.h"

namespace {

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.path.empty());
        setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
        folder = home.path + "/Grommetworks";
        file = folder + "/KBRWL";
        Settings = SettingsRecord{-1, -1, true, true};
    }

    // The regular files in a folder, links not counted: a save leaves no
    // temporary file behind.
    size_t FilesInFolder(const std::string& path)
    {
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            files += std::filesystem::is_regular_file(entry.symlink_status());
        return files;
    }

    TempFolder home;
    std::string folder, file;
};

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(SettingsStore, AFreshAccountGetsTheDefaults)
{
    LoadSettings();
    ExpectSettings(20, 200, false, false);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SettingsStore, ReadsTheFourStoredValues)
{
    WriteWholeFile(file,
                   "; comment\n"
                   "\"MaxHands\"=dword:00000032\n"
                   "\"HandSize\"=dword:00000096\n"
                   "\n"
                   "\"DrawBG\"=dword:00000007\n"
                   "\"Skintone\"=dword:00000001\n");
    LoadSettings();
    ExpectSettings(50, 150, true, true);
}

TEST_F(SettingsStore, OutOfRangeValuesAreUsedUnchanged)
{
    WriteWholeFile(file, "\"MaxHands\"=dword:000001f4\n\"HandSize\"=dword:ffffffff\n");
    LoadSettings();
    ExpectSettings(500, -1, false, false);
}

// Only a dword of exactly 4 bytes is a setting, whatever else has its name.
TEST_F(SettingsStore, ValuesThatAreNotDwordsYieldTheirDefaults)
{
    // An 8-byte value, a 2-byte dword, 4 bytes of text; only Skintone is a dword.
    WriteWholeFile(file,
                   "\"MaxHands\"=hex(b):32,00,00,00,00,00,00,00\n"
                   "\"HandSize\"=hex(4):96,00\n"
                   "\"DrawBG\"=hex(1):31,00,00,00\n"
                   "\"Skintone\"=hex(4):01,00,00,00\n");
    LoadSettings();
    ExpectSettings(20, 200, false, true);
    // 4 bytes that are binary, not a dword, count as missing too.
    WriteWholeFile(file, "\"MaxHands\"=hex:32,00,00,00\n\"HandSize\"=hex(3):96,00,00,00\n");
    LoadSettings();
    ExpectSettings(20, 200, false, false);
}

// One line the reader cannot take costs that line alone: the others are
// read, and OK in the dialog without a change keeps them, and the odd
// line, in the file.
struct OddLineCase {
    const char* what;
    const char* text;
    int32_t maxHands, handSize;
    bool drawBG, skintone;
    const char* kept;  // the odd line, which the save must keep
};

const OddLineCase ODD_LINES[] = {
    {"a value with a trailing space",
     "\"MaxHands\"=dword:00000005\n\"HandSize\"=dword:00000096 \n\"DrawBG\"=dword:00000001\n", 5, 150, true, false,
     "\"HandSize\"=dword:00000096"},
    {"a byte-order mark", "\xEF\xBB\xBF\"MaxHands\"=dword:00000005\n\"DrawBG\"=dword:00000001\n", 5, 200, true, false,
     "\xEF\xBB\xBF\"MaxHands\""},
    {"a leading space", "\"MaxHands\"=dword:00000005\n  \"HandSize\"=dword:00000096\n", 5, 150, false, false,
     "  \"HandSize\"=dword:00000096\n"},
    {"an indented comment", "\t; hands\n\"MaxHands\"=dword:00000005\n", 5, 200, false, false, "\t; hands\n"},
    {"a registry export's header and section",
     "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\n"
     "\"MaxHands\"=dword:00000005\n\"DrawBG\"=dword:00000001\n",
     5, 200, true, false,
     "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\n"},
    {"DWORD in capitals", "\"MaxHands\"=DWORD:00000005\n\"Skintone\"=Dword:00000001\n", 5, 200, false, true, nullptr},
    {"blanks around the equals sign and the value", "\"MaxHands\" = dword: 00000005\n\"HandSize\"\t=\tdword:00000096\n",
     5, 150, false, false, nullptr},
    {"CRLF line ends", "\"MaxHands\"=dword:00000005\r\n\"DrawBG\"=dword:00000001\r\n", 5, 200, true, false, nullptr},
    {"HEX in capitals with blanks between the bytes", "\"Skintone\"=HEX(4):01, 00 ,00,00\n\"MaxHands\"=dword:5\n", 5,
     200, false, true, nullptr},
    {"a line that is no value", "\"MaxHands\"=dword:00000005\nthis is not a value\n\"DrawBG\"=dword:00000001\n", 5, 200,
     true, false, "this is not a value\n"},
    {"a value without a name", "\"\"=dword:00000001\n\"MaxHands\"=dword:00000005\n", 5, 200, false, false,
     "\"\"=dword:00000001\n"},
    {"a dword of nine digits", "\"MaxHands\"=dword:000000005\n\"DrawBG\"=dword:00000001\n", 20, 200, true, false,
     "\"MaxHands\"=dword:000000005\n"},
    {"a byte list with a one-digit byte", "\"Skintone\"=hex(4):1,00,00,00\n\"MaxHands\"=dword:00000005\n", 5, 200,
     false, false, "\"Skintone\"=hex(4):1,00,00,00\n"},
    {"a continued registry export line", "\"Other\"=hex(3):01,02,\\\n  03,04\n\"MaxHands\"=dword:00000005\n", 5, 200,
     false, false, "\"Other\"=hex(3):01,02,\\\n  03,04\n"},
    {"a last line without its line end", "\"DrawBG\"=dword:00000001\n\"MaxHands\"=dword:00000005", 5, 200, true, false,
     nullptr},
};

TEST_F(SettingsStore, AnOddLineIsSkippedAndEveryOtherLineIsRead)
{
    for (const OddLineCase& c : ODD_LINES) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(file, c.text);
        Settings = SettingsRecord{-1, -1, true, true};
        LoadSettings();
        ExpectSettings(c.maxHands, c.handSize, c.drawBG, c.skintone);
        EXPECT_EQ(ReadWholeFile(file), c.text) << "reading never writes";

        SettingsFailure failure;
        ASSERT_TRUE(SaveSettings(&failure)) << failure.place << ": " << failure.reason;
        const std::string saved = ReadWholeFile(file);
        if (c.kept) {
            EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
        }
        Settings = SettingsRecord{-1, -1, true, true};
        LoadSettings();
        ExpectSettings(c.maxHands, c.handSize, c.drawBG, c.skintone);
    }
}

// UTF-16 of either byte order, as a registry editor exports, with its
// byte-order mark.
std::string Utf16(const std::u16string& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// A registry export as its editor writes it: UTF-16 and CRLF, with a
// comment in letters beyond ASCII, a pair of surrogates and a lone one.
const std::u16string EXPORT_BEFORE = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                     u"[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\r\n"
                                     u"; \u00c9cran \U0001F590 \xD800!\r\n"
                                     u"\"MaxHands\"=dword:00000005\r\n\"DrawBG\"=dword:00000001\r\n";
const std::u16string EXPORT_AFTER = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                    u"[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\r\n"
                                    u"; \u00c9cran \U0001F590 \xD800!\r\n"
                                    u"\"MaxHands\"=dword:0000002a\r\n\"DrawBG\"=dword:00000001\r\n"
                                    u"\"HandSize\"=dword:000000c8\r\n\"Skintone\"=dword:00000000\r\n";

// Files in another encoding or with other line ends are read, and a save
// keeps both: only the values' own text changes.
TEST_F(SettingsStore, Utf16AndCrOnlyFilesAreReadAndSavedAsTheyCame)
{
    const struct {
        const char* what;
        std::string before, after;  // the file, and after a save of MaxHands 42
    } cases[] = {
        {"UTF-16, little-endian", Utf16(EXPORT_BEFORE, true), Utf16(EXPORT_AFTER, true)},
        {"UTF-16, big-endian", Utf16(EXPORT_BEFORE, false), Utf16(EXPORT_AFTER, false)},
        {"CR-only line ends", "; mine\r\"MaxHands\"=dword:00000005\r\"DrawBG\"=dword:00000001",
         "; mine\r\"MaxHands\"=dword:0000002a\r\"DrawBG\"=dword:00000001\r\"HandSize\"=dword:000000c8\r"
         "\"Skintone\"=dword:00000000\r"},
        {"UTF-16 with CR-only line ends", Utf16(u"\"MaxHands\"=dword:00000005\r\"DrawBG\"=dword:00000001\r", true),
         Utf16(u"\"MaxHands\"=dword:0000002a\r\"DrawBG\"=dword:00000001\r\"HandSize\"=dword:000000c8\r"
               u"\"Skintone\"=dword:00000000\r",
               true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(file, c.before);
        Settings = SettingsRecord{-1, -1, false, true};
        LoadSettings();
        ExpectSettings(5, 200, true, false);
        Settings.MaxHands = 42;
        SettingsFailure failure;
        ASSERT_TRUE(SaveSettings(&failure)) << failure.place << ": " << failure.reason;
        EXPECT_EQ(ReadWholeFile(file), c.after);
        Settings = SettingsRecord{};
        LoadSettings();
        ExpectSettings(42, 200, true, false);
    }
}

// A file that gives the defaults because not one of its lines is a value
// says so, once, naming the file; one that gives them because it is empty
// or holds only blanks, or has values, says nothing.
TEST_F(SettingsStore, AFileWithNoReadableLineSaysSoOnce)
{
    const struct {
        const char* what;
        std::string text;
        bool told;
    } cases[] = {
        {"lines that are no values", "MaxHands=50\nDrawBG=1\n", true},
        {"comments alone", "; MaxHands 50\n# DrawBG 1\n", true},
        {"UTF-16 without its byte-order mark", Utf16(u"\"MaxHands\"=dword:00000032\r\n", true).substr(2), true},
        {"one value among lines that are not", "MaxHands=50\n\"DrawBG\"=dword:00000001\n", false},
        {"an empty file", "", false},
        {"blank lines", "\n  \r\n\t\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(file, c.text);
        testing::internal::CaptureStderr();
        LoadSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.told) {
            const std::string notice =
                "knucklebrawl: no line of the settings file " + file + " is a setting; using the defaults\n";
            EXPECT_EQ(said, notice);
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(SettingsStore, AFileWithNoValueYieldsTheDefaultsAndIsLeftUntouched)
{
    const std::string noValue = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\nMaxHands=50\n";
    WriteWholeFile(file, noValue);
    LoadSettings();
    ExpectSettings(20, 200, false, false);
    EXPECT_EQ(ReadWholeFile(file), noValue);
}

TEST_F(SettingsStore, AnUnreadableFileYieldsTheDefaults)
{
    std::filesystem::create_directories(file);  // a folder where the file should be
    LoadSettings();
    ExpectSettings(20, 200, false, false);
}

// What is not a regular file of sensible size is no settings file: reading
// it must neither block nor grow without end, and must leave it as it is.
TEST_F(SettingsStore, APipeADeviceOrAHugeFileYieldTheDefaults)
{
    std::filesystem::create_directories(folder);
    const std::string values = "\"MaxHands\"=dword:00000032\n";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a huge file", [&] { WriteWholeFile(file, values + std::string(70 * 1024, ';') + "\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        c.make();
        Settings = SettingsRecord{-1, -1, true, true};
        LoadSettings();
        ExpectSettings(20, 200, false, false);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    }
    std::filesystem::remove(file);
}

TEST_F(SettingsStore, ValueNamesMatchInAnyCase)
{
    WriteWholeFile(file, "\"maxhands\"=dword:00000032\n\"HANDSIZE\"=dword:00000096\n");
    LoadSettings();
    ExpectSettings(50, 150, false, false);
    Settings.MaxHands = 60;
    SettingsFailure failure;
    ASSERT_TRUE(SaveSettings(&failure));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\"maxhands\"=dword:0000003c"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"MaxHands\""), std::string::npos) << "one value, under the name it had";
}

TEST_F(SettingsStore, SaveCreatesTheKeyWithAllFourValuesAndBooleansAsOne)
{
    WriteWholeFile(file, "\"DrawBG\"=dword:00000007\n");
    LoadSettings();
    ASSERT_TRUE(Settings.DrawBG);
    Settings.MaxHands = 500;
    SettingsFailure failure;
    ASSERT_TRUE(SaveSettings(&failure));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\"MaxHands\"=dword:000001f4\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"HandSize\"=dword:000000c8\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"DrawBG\"=dword:00000001\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Skintone\"=dword:00000000\n"), std::string::npos) << saved;
    Settings = SettingsRecord{};
    LoadSettings();
    ExpectSettings(500, 200, true, false);
}

TEST_F(SettingsStore, SaveKeepsOtherValuesOfTheKey)
{
    WriteWholeFile(file, "\"Other\"=hex(3):01,02\n");
    LoadSettings();
    SettingsFailure failure;
    ASSERT_TRUE(SaveSettings(&failure));
    EXPECT_NE(ReadWholeFile(file).find("\"Other\"=hex(3):01,02\n"), std::string::npos);
}

// The save rewrites the lines of its four values where they are and
// appends the missing ones; every other byte of the file stays.
TEST_F(SettingsStore, SaveUpdatesItsValuesInPlaceAndKeepsEveryOtherLine)
{
    WriteWholeFile(file,
                   "\xEF\xBB\xBF"
                   "Windows Registry Editor Version 5.00\r\n"
                   "\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\r\n"
                   "; kept by hand\r\n"
                   "  \"maxhands\" = DWORD:00000005 \r\n"
                   "\"Unknown\"=hex(7):41,00,00,00\r\n"
                   "\"DrawBG\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                   "# the end");
    LoadSettings();
    ExpectSettings(5, 200, false, false);
    Settings.MaxHands = 42;
    Settings.Skintone = true;
    SettingsFailure failure;
    ASSERT_TRUE(SaveSettings(&failure)) << failure.reason;
    EXPECT_EQ(ReadWholeFile(file),
              "\xEF\xBB\xBF"
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL]\r\n"
              "; kept by hand\r\n"
              "  \"maxhands\"=dword:0000002a\r\n"
              "\"Unknown\"=hex(7):41,00,00,00\r\n"
              "\"DrawBG\"=dword:00000000\r\n"
              "# the end\r\n"
              "\"HandSize\"=dword:000000c8\r\n"
              "\"Skintone\"=dword:00000001\r\n");
    Settings = SettingsRecord{};
    LoadSettings();
    ExpectSettings(42, 200, false, true);
}

// A file keeps its permissions; a new one gets what the user's umask gives
// any new file.
TEST_F(SettingsStore, SaveKeepsTheFilesModeAndANewFileFollowsTheUmask)
{
    SettingsFailure failure;
    for (const mode_t mode : {0644, 0640, 0600, 0444}) {
        SCOPED_TRACE(mode);
        WriteWholeFile(file, "\"MaxHands\"=dword:00000032\n");
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(SaveSettings(&failure)) << failure.reason;
        EXPECT_EQ(ModeOf(file), mode);
    }
    for (const mode_t mask : {022, 027, 077}) {
        SCOPED_TRACE(mask);
        std::filesystem::remove_all(folder);
        const mode_t previous = umask(mask);
        const bool saved = SaveSettings(&failure);
        umask(previous);
        ASSERT_TRUE(saved) << failure.reason;
        EXPECT_EQ(ModeOf(file), 0666 & ~mask);
        EXPECT_EQ(ModeOf(folder), 0700u) << "a new settings folder is the user's alone";
    }
}

// A settings file that is a link (to a folder of kept configuration, say)
// stays a link, and what it links to takes the values.
TEST_F(SettingsStore, SaveThroughALinkUpdatesWhatItLinksTo)
{
    const std::string kept = home.path + "/kept";
    std::filesystem::create_directories(kept);
    std::filesystem::create_directories(folder);
    const struct {
        const char* what;
        std::string link;  // as the link says it
        std::string target;
    } cases[] = {
        {"a relative link", "../kept/KBRWL", kept + "/KBRWL"},
        {"an absolute link", kept + "/absolute", kept + "/absolute"},
        {"a link to a link", "../kept/again", kept + "/absolute"},
        {"a link to a file not made yet", "../kept/new", kept + "/new"},
    };
    std::filesystem::create_symlink("absolute", kept + "/again");
    WriteWholeFile(kept + "/KBRWL", "; mine\n\"MaxHands\"=dword:00000032\n");
    WriteWholeFile(kept + "/absolute", "\"MaxHands\"=dword:00000032\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        std::filesystem::create_symlink(c.link, file);
        LoadSettings();
        Settings.HandSize = 321;
        SettingsFailure failure;
        ASSERT_TRUE(SaveSettings(&failure)) << failure.place << ": " << failure.reason;
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_EQ(std::filesystem::read_symlink(file), c.link);
        EXPECT_NE(ReadWholeFile(c.target).find("\"HandSize\"=dword:00000141\n"), std::string::npos);
        Settings = SettingsRecord{};
        LoadSettings();
        EXPECT_EQ(Settings.HandSize, 321);
    }
    EXPECT_EQ(ReadWholeFile(kept + "/KBRWL").rfind("; mine\n\"MaxHands\"=dword:00000032\n", 0), 0u);
    EXPECT_EQ(FilesInFolder(kept), 3u) << "no temporary file is left behind";
    EXPECT_EQ(FilesInFolder(folder), 0u);
}

// A save that fails says where and why, for every user including the
// superuser, leaves the file as it was, and keeps the values in memory.
struct FailedSaveCase {
    const char* what;
    std::function<void(const std::string& home, const std::string& file)> make;
    std::string place;  // the file named, below home
    const char* reason;
};

TEST_F(SettingsStore, AFailedSaveSaysWhereAndWhyAndChangesNothing)
{
    const std::string longName(NAME_MAX + 1, 'n');
    const std::string previous = "; mine\n\"MaxHands\"=dword:0000001e\n";
    const FailedSaveCase cases[] = {
        {"the configuration folder is a file",
         [](const std::string& home, const std::string&) {
             WriteWholeFile(home + "/blocker", "a file, not a folder");
             setenv("XDG_CONFIG_HOME", (home + "/blocker").c_str(), 1);
         },
         "/blocker/Grommetworks/KBRWL", "Not a directory"},
        {"a folder name too long",
         [&](const std::string& home, const std::string&) {
             setenv("XDG_CONFIG_HOME", (home + "/" + longName).c_str(), 1);
         },
         "/" + longName + "/Grommetworks/KBRWL", "File name too long"},
        {"a path too long",
         [](const std::string& home, const std::string&) {
             std::string deep = home;
             while (deep.size() < PATH_MAX)
                 deep += "/deeper";
             setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
         },
         "", "File name too long"},
        {"the settings file is a folder",
         [](const std::string&, const std::string& file) { std::filesystem::create_directories(file); },
         "/Grommetworks/KBRWL", "Is a directory"},
        {"the settings file is larger than a settings file can be",
         [&](const std::string&, const std::string& file) {
             WriteWholeFile(file, previous + std::string(70 * 1024, ';') + "\n");
         },
         "/Grommetworks/KBRWL", "File too large"},
        {"the file has no room for the values it lacks",
         [&](const std::string&, const std::string& file) {
             WriteWholeFile(file, previous + std::string(64 * 1024 - previous.size() - 10, ';') + "\n");
         },
         "/Grommetworks/KBRWL", "File too large"},
        {"a UTF-16 file with an odd number of bytes",
         [](const std::string&, const std::string& file) {
             WriteWholeFile(file, std::string("\xFF\xFE\"\0M\0a\0x\0H\0\"\0=", 15));
         },
         "/Grommetworks/KBRWL", "The file begins as UTF-16 but has an odd number of bytes"},
        {"a UTF-16 file with no room for the values it lacks",
         [&](const std::string&, const std::string& file) {
             WriteWholeFile(file, Utf16(std::u16string(32 * 1024 - 40, u';') + u"\r\n", true));
         },
         "/Grommetworks/KBRWL", "File too large"},
        {"the settings file is a pipe",
         [](const std::string&, const std::string& file) {
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             mkfifo(file.c_str(), 0600);
         },
         "/Grommetworks/KBRWL", "Not a regular file"},
    };
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder scratch;
        ASSERT_FALSE(scratch.path.empty());
        setenv("XDG_CONFIG_HOME", scratch.path.c_str(), 1);
        const std::string where = scratch.path + "/Grommetworks/KBRWL";
        c.make(scratch.path, where);
        const std::string before = std::filesystem::is_regular_file(where) ? ReadWholeFile(where) : "";
        Settings = SettingsRecord{42, 120, true, false};

        SettingsFailure failure;
        EXPECT_FALSE(SaveSettings(&failure));

        EXPECT_STREQ(failure.reason, c.reason);
        if (!c.place.empty())
            EXPECT_EQ(failure.place, scratch.path + c.place);
        else
            EXPECT_EQ(std::string(failure.place).rfind(scratch.path + "/deeper", 0), 0u) << failure.place;
        ExpectSettings(42, 120, true, false);
        if (std::filesystem::is_regular_file(where)) {
            EXPECT_EQ(ReadWholeFile(where), before);
            EXPECT_EQ(FilesInFolder(scratch.path + "/Grommetworks"), 1u) << "no temporary file is left behind";
        }
    }
}

// A link to something that is not a regular file (a pipe here; a device
// such as /dev/null elsewhere) is no settings file: the save refuses it
// rather than put a file in its place.
TEST_F(SettingsStore, ASaveNeverReplacesWhatALinkLeadsToUnlessItIsAFile)
{
    const std::string pipe = home.path + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(pipe, file);
    SettingsFailure failure;
    EXPECT_FALSE(SaveSettings(&failure));
    EXPECT_EQ(failure.place, pipe);
    EXPECT_STREQ(failure.reason, "Not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(std::filesystem::read_symlink(file), pipe);
}

// Writes beyond a size limit fail with "File too large", even for the
// superuser; the limit is set in a child process, which reports back.
TEST_F(SettingsStore, AFailedSaveKeepsThePreviousFile)
{
    const std::string previous = "\"MaxHands\"=dword:0000001e\n";
    WriteWholeFile(file, previous);
    LoadSettings();
    Settings.MaxHands = 99;

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny{16, 16};
        setrlimit(RLIMIT_FSIZE, &tiny);
        SettingsFailure failure;
        const bool saved = SaveSettings(&failure);
        const ssize_t written =
            write(report[1], saved ? "saved" : failure.reason, std::strlen(saved ? "saved" : failure.reason));
        _exit(written > 0 && Settings.MaxHands == 99 ? 0 : 1);
    }
    close(report[1]);
    char said[256] = {};
    const ssize_t length = read(report[0], said, sizeof said - 1);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(length, 0);
    EXPECT_STREQ(said, "File too large");

    EXPECT_EQ(ReadWholeFile(file), previous);
    EXPECT_EQ(FilesInFolder(folder), 1u) << "no temporary file is left behind";
}

}  // namespace
