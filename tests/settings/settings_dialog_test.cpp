// The settings dialog procedure against a runtime that records every dialog
// call it makes, with the real settings store in a temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/dialog_runtime.h"
#include "platform/posix/dialog_template.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/temp_folder.h"

namespace {

// ---- The recording runtime ----------------------------------------------------

// Handles are made up from control ids; the recorder never dereferences them.
HWND HandleFor(int id)
{
    return reinterpret_cast<HWND>(uintptr_t(0x10000 + id));
}

int IdOf(HWND handle)
{
    return int(reinterpret_cast<uintptr_t>(handle) - 0x10000);
}

const HWND DIALOG = HandleFor(0);

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Recording {
    std::vector<std::string> calls;
    std::vector<Message> script;  // what the user does once the dialog is open
    bool ended = false;
};

Recording* TheRecording = nullptr;

void Record(const std::string& call)
{
    TheRecording->calls.push_back(call);
}

std::string Text(const char* text)
{
    return text ? "\"" + std::string(text) + "\"" : "null";
}

INT_PTR RecordRunDialog(const void* instance, uint16_t templateId, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    Record("RunDialog(" + std::to_string(reinterpret_cast<uintptr_t>(instance)) + ", " + std::to_string(templateId) +
           ", " + std::to_string(IdOf(parent)) + ", " + (procedure == SettingsDialogProc ? "settings" : "other") +
           ", " + std::to_string(initParam) + ")");
    INT_PTR result = -1;
    const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) { procedure(DIALOG, message, wParam, lParam); };
    send(WM_INITDIALOG, 0, initParam);
    for (const Message& message : TheRecording->script) {
        if (TheRecording->ended)
            break;
        send(message.message, message.wParam, message.lParam);
    }
    if (TheRecording->ended)
        result = 1;
    return result;
}

HWND RecordGetDlgItem(HWND dialog, int id)
{
    EXPECT_EQ(dialog, DIALOG);
    return HandleFor(id);
}

int RecordGetDlgCtrlID(HWND control)
{
    return IdOf(control);
}

BOOL RecordSetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    Record("SetScrollRange(" + std::to_string(IdOf(window)) + ", " + std::to_string(bar) + ", " +
           std::to_string(minimum) + ", " + std::to_string(maximum) + ", " + std::to_string(redraw) + ")");
    return TRUE;
}

int RecordSetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    Record("SetScrollPos(" + std::to_string(IdOf(window)) + ", " + std::to_string(bar) + ", " +
           std::to_string(position) + ", " + std::to_string(redraw) + ")");
    return 0;
}

BOOL RecordCheckDlgButton(HWND dialog, int id, UINT check)
{
    EXPECT_EQ(dialog, DIALOG);
    Record("CheckDlgButton(" + std::to_string(id) + ", " + std::to_string(check) + ")");
    return TRUE;
}

BOOL RecordEndDialog(HWND dialog, INT_PTR result)
{
    EXPECT_EQ(dialog, DIALOG);
    Record("EndDialog(" + std::to_string(result) + ")");
    TheRecording->ended = true;
    return TRUE;
}

void RecordShellExecute(HWND owner, const char* verb, const char* file, const char* parameters, const char* directory,
                        int show)
{
    Record("ShellExecute(" + std::string(owner ? "window" : "null") + ", " + Text(verb) + ", " + Text(file) + ", " +
           Text(parameters) + ", " + Text(directory) + ", " + std::to_string(show) + ")");
}

int RecordMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    Record("MessageBox(" + std::to_string(IdOf(owner)) + ", " + Text(text) + ", " + Text(caption) + ", " +
           std::to_string(type) + ")");
    return IDOK;
}

const DialogRuntime RECORDING_RUNTIME = {
    RecordRunDialog,      RecordGetDlgItem, RecordGetDlgCtrlID, RecordSetScrollRange, RecordSetScrollPos,
    RecordCheckDlgButton, RecordEndDialog,  RecordShellExecute, RecordMessageBox,
};

// ---- Fixture ---------------------------------------------------------------------

std::string Store(int32_t maxHands, int32_t handSize, uint32_t drawBG, uint32_t skintone)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "\"MaxHands\"=dword:%08x\n\"HandSize\"=dword:%08x\n\"DrawBG\"=dword:%08x\n\"Skintone\"=dword:%08x\n",
                  uint32_t(maxHands), uint32_t(handSize), drawBG, skintone);
    return text;
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.path.empty());
        setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
        storeFile = home.path + "/Grommetworks/KBRWL";
        TheRecording = &recording;
        ActiveDialogRuntime = &RECORDING_RUNTIME;
        // Whatever is in memory must not leak into the dialog.
        Settings = SettingsRecord{-7, -7, true, true};
    }

    void TearDown() override
    {
        ActiveDialogRuntime = nullptr;
        TheRecording = nullptr;
    }

    INT_PTR Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SettingsDialogProc(DIALOG, message, wParam, lParam);
    }

    void Open()
    {
        ASSERT_EQ(Send(WM_INITDIALOG, 0, 0), TRUE);
        recording.calls.clear();
    }

    INT_PTR Scroll(int barId, int code, int position = 0)
    {
        return Send(WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(position)), reinterpret_cast<LPARAM>(HandleFor(barId)));
    }

    INT_PTR Command(int id, WORD notification = BN_CLICKED)
    {
        return Send(WM_COMMAND, MAKEWPARAM(WORD(id), notification), 0);
    }

    TempFolder home;
    std::string storeFile;
    Recording recording;
};

using Calls = std::vector<std::string>;

// ---- Opening -----------------------------------------------------------------------

TEST_F(SettingsDialog, OpensWithTheStoredValuesNotThoseInMemory)
{
    WriteWholeFile(storeFile, Store(500, 75, 7, 0));
    EXPECT_EQ(Send(WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(recording.calls,
              (Calls{
                  "SetScrollRange(1005, 2, 10, 100, 0)",
                  "SetScrollPos(1005, 2, 500, 1)",
                  "SetScrollRange(1007, 2, 50, 400, 0)",
                  "SetScrollPos(1007, 2, 75, 1)",
                  "CheckDlgButton(1003, 1)",
                  "CheckDlgButton(1004, 0)",
              }));
    EXPECT_EQ(Settings.MaxHands, 500);
    EXPECT_EQ(Settings.HandSize, 75);
    EXPECT_TRUE(Settings.DrawBG);
    EXPECT_FALSE(Settings.Skintone);
}

TEST_F(SettingsDialog, OpensWithTheDefaultsOnAFreshAccount)
{
    EXPECT_EQ(Send(WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(recording.calls,
              (Calls{
                  "SetScrollRange(1005, 2, 10, 100, 0)",
                  "SetScrollPos(1005, 2, 20, 1)",
                  "SetScrollRange(1007, 2, 50, 400, 0)",
                  "SetScrollPos(1007, 2, 200, 1)",
                  "CheckDlgButton(1003, 0)",
                  "CheckDlgButton(1004, 0)",
              }));
}

// ---- Scroll bars -------------------------------------------------------------------

struct ScrollCase {
    const char* what;
    int bar;
    int32_t start;
    int code;
    int position;    // the high word, for SB_THUMBPOSITION and SB_THUMBTRACK
    int32_t result;  // the setting afterwards
    bool ignored;
};

const ScrollCase SCROLL_CASES[] = {
    {"line right", HANDS_BAR, 20, SB_LINERIGHT, 0, 21, false},
    {"line left", SIZE_BAR, 200, SB_LINELEFT, 0, 199, false},
    {"page right from 95 stops at 100", HANDS_BAR, 95, SB_PAGERIGHT, 0, 100, false},
    {"page left", SIZE_BAR, 200, SB_PAGELEFT, 0, 190, false},
    {"page left from 15 stops at 10", HANDS_BAR, 15, SB_PAGELEFT, 0, 10, false},
    {"line left from 10 stays at 10", HANDS_BAR, 10, SB_LINELEFT, 0, 10, false},
    {"line right from 400 stays at 400", SIZE_BAR, 400, SB_LINERIGHT, 0, 400, false},
    {"SB_LEFT on the size bar", SIZE_BAR, 200, SB_LEFT, 0, 50, false},
    {"SB_RIGHT on the size bar", SIZE_BAR, 200, SB_RIGHT, 0, 400, false},
    {"SB_LEFT on the hands bar", HANDS_BAR, 37, SB_LEFT, 0, 10, false},
    {"SB_RIGHT on the hands bar", HANDS_BAR, 37, SB_RIGHT, 0, 100, false},
    {"thumb released", SIZE_BAR, 200, SB_THUMBPOSITION, 321, 321, false},
    {"thumb released outside the range", HANDS_BAR, 20, SB_THUMBPOSITION, 3, 10, false},
    {"thumb dragged", HANDS_BAR, 20, SB_THUMBTRACK, 70, 20, true},
    {"end of scrolling", SIZE_BAR, 200, SB_ENDSCROLL, 0, 200, true},
    {"an unknown code", SIZE_BAR, 200, 9, 0, 200, true},
    {"a stored 500 stepped left becomes 100", HANDS_BAR, 500, SB_LINELEFT, 0, 100, false},
    {"the largest stored value stepped right", HANDS_BAR, INT32_MAX, SB_LINERIGHT, 0, 100, false},
    {"the smallest stored value paged left", SIZE_BAR, INT32_MIN, SB_PAGELEFT, 0, 50, false},
};

TEST_F(SettingsDialog, ScrollCodesMoveTheSettingAndTheThumbWithinTheRange)
{
    for (const ScrollCase& c : SCROLL_CASES) {
        SCOPED_TRACE(c.what);
        recording.calls.clear();
        Settings = SettingsRecord{20, 200, false, false};
        int32_t& setting = c.bar == HANDS_BAR ? Settings.MaxHands : Settings.HandSize;
        const int32_t& other = c.bar == HANDS_BAR ? Settings.HandSize : Settings.MaxHands;
        const int32_t otherBefore = other;
        setting = c.start;

        EXPECT_EQ(Scroll(c.bar, c.code, c.position), c.ignored ? TRUE : FALSE);

        EXPECT_EQ(setting, c.result);
        EXPECT_EQ(other, otherBefore);
        if (c.ignored)
            EXPECT_EQ(recording.calls, Calls{});
        else
            EXPECT_EQ(recording.calls,
                      Calls{"SetScrollPos(" + std::to_string(c.bar) + ", 2, " + std::to_string(c.result) + ", 1)"});
    }
}

TEST_F(SettingsDialog, ScrollingAnotherControlChangesNothing)
{
    Settings = SettingsRecord{20, 200, false, false};
    EXPECT_EQ(Scroll(4242, SB_LINERIGHT), FALSE);
    EXPECT_EQ(Scroll(BACKGROUND_CHECK, SB_RIGHT), FALSE);
    EXPECT_EQ(Settings.MaxHands, 20);
    EXPECT_EQ(Settings.HandSize, 200);
    EXPECT_EQ(recording.calls, Calls{});
}

// ---- OK and Cancel -----------------------------------------------------------------

TEST_F(SettingsDialog, OkWithoutTouchingTheBarSavesAStored500Again)
{
    WriteWholeFile(storeFile, Store(500, 75, 0, 1));
    Open();
    EXPECT_EQ(Command(IDOK), TRUE);
    EXPECT_EQ(recording.calls, Calls{"EndDialog(1)"});
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 500);
    EXPECT_EQ(Settings.HandSize, 75);
    EXPECT_FALSE(Settings.DrawBG);
    EXPECT_TRUE(Settings.Skintone);
}

TEST_F(SettingsDialog, OkSavesEveryEditToTheStore)
{
    WriteWholeFile(storeFile, Store(500, 75, 0, 1));
    Open();
    Scroll(HANDS_BAR, SB_LINELEFT);
    Scroll(SIZE_BAR, SB_THUMBPOSITION, 260);
    Command(BACKGROUND_CHECK);
    Command(SKINTONE_CHECK);
    EXPECT_EQ(Command(IDOK), TRUE);
    const std::string saved = ReadWholeFile(storeFile);
    EXPECT_NE(saved.find(Store(100, 260, 1, 0)), std::string::npos) << saved;
}

TEST_F(SettingsDialog, OkCreatesTheStoreOnAFreshAccount)
{
    Open();
    Scroll(SIZE_BAR, SB_RIGHT);
    Command(IDOK);
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 20);
    EXPECT_EQ(Settings.HandSize, 400);
}

TEST_F(SettingsDialog, CancelKeepsTheEditsInMemoryButNotInTheStore)
{
    const std::string stored = Store(30, 120, 0, 0);
    WriteWholeFile(storeFile, stored);
    Open();
    Scroll(HANDS_BAR, SB_PAGERIGHT);
    Command(BACKGROUND_CHECK);
    EXPECT_EQ(Command(IDCANCEL), TRUE);
    EXPECT_EQ(recording.calls.back(), "EndDialog(1)");
    EXPECT_EQ(ReadWholeFile(storeFile), stored);
    EXPECT_EQ(Settings.MaxHands, 40);
    EXPECT_TRUE(Settings.DrawBG);

    // Reopening shows the stored values again.
    recording.calls.clear();
    Send(WM_INITDIALOG, 0, 0);
    EXPECT_EQ(recording.calls[1], "SetScrollPos(1005, 2, 30, 1)");
    EXPECT_EQ(recording.calls[4], "CheckDlgButton(1003, 0)");
    EXPECT_EQ(Settings.MaxHands, 30);
    EXPECT_FALSE(Settings.DrawBG);
}

TEST_F(SettingsDialog, CancelOnAFreshAccountCreatesNoStore)
{
    Open();
    Scroll(HANDS_BAR, SB_RIGHT);
    Command(IDCANCEL);
    EXPECT_FALSE(OpenSettingsKey("Software\\Grommetworks\\KBRWL"));
}

// OK that cannot save says where and why over the dialog, which stays open
// with the edits; once the cause is gone, OK saves them and ends it.
TEST_F(SettingsDialog, OkThatCannotSaveSaysWhereAndWhyAndTheDialogStaysOpen)
{
    const std::string blocker = home.path + "/blocker";
    WriteWholeFile(blocker, "a file where the settings folder should be");
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    Open();
    Scroll(HANDS_BAR, SB_PAGERIGHT);
    Command(SKINTONE_CHECK);
    recording.calls.clear();

    EXPECT_EQ(Command(IDOK), TRUE);
    EXPECT_EQ(recording.calls,
              Calls{"MessageBox(0, \"The settings could not be saved to\n" + blocker +
                    "/Grommetworks/KBRWL\n\nNot a directory\n\nThe settings dialog stays open with your changes: "
                    "press OK to try again, or Cancel to leave the stored settings as they are.\", "
                    "\"Settings Not Saved\", 16)"});
    EXPECT_FALSE(recording.ended);
    EXPECT_EQ(Settings.MaxHands, 30);
    EXPECT_TRUE(Settings.Skintone);

    std::filesystem::remove(blocker);
    recording.calls.clear();
    EXPECT_EQ(Command(IDOK), TRUE);
    EXPECT_EQ(recording.calls, Calls{"EndDialog(1)"});
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 30);
    EXPECT_TRUE(Settings.Skintone);
}

// Without its dialog library beside it, the module cannot show the dialog:
// an error it reports, not a silent return.
TEST_F(SettingsDialog, ADialogThatCannotBeShownIsReportedAsAnError)
{
    ActiveDialogRuntime = nullptr;
    testing::internal::CaptureStderr();
    RunSettingsDialog(nullptr, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ActiveDialogRuntime, nullptr) << "no dialog library lies beside the test program";
    EXPECT_NE(said.find("Cannot show the settings dialog: "), std::string::npos) << said;
    EXPECT_NE(said.find(KB_DIALOG_LIBRARY_FILE), std::string::npos) << said;
    EXPECT_NE(said.find("Error!: The settings dialog cannot be shown."), std::string::npos) << said;
}

// ---- Check boxes and the other commands ---------------------------------------------

TEST_F(SettingsDialog, EachCheckBoxTogglesItsOwnSettingAndTwiceRestoresIt)
{
    struct Case {
        int id;
        bool SettingsRecord::*field;
        bool SettingsRecord::*otherField;
    };
    for (const Case& c : {Case{BACKGROUND_CHECK, &SettingsRecord::DrawBG, &SettingsRecord::Skintone},
                          Case{SKINTONE_CHECK, &SettingsRecord::Skintone, &SettingsRecord::DrawBG}}) {
        for (bool start : {false, true}) {
            SCOPED_TRACE(std::to_string(c.id) + (start ? " from set" : " from clear"));
            Settings = SettingsRecord{20, 200, false, false};
            Settings.*c.field = start;
            EXPECT_EQ(Command(c.id), TRUE);
            EXPECT_EQ(Settings.*c.field, !start);
            EXPECT_EQ(Command(c.id), TRUE);
            EXPECT_EQ(Settings.*c.field, start);
            EXPECT_FALSE(Settings.*c.otherField);
        }
    }
    // The check box moves its own mark: the procedure never sets it on a click.
    EXPECT_EQ(recording.calls, Calls{});
}

TEST_F(SettingsDialog, HelpAndTheAddressOpenTheirTargetsThroughTheShell)
{
    const std::string address = std::string("\"") + KB_PRODUCT_URL + "\"";
    EXPECT_EQ(Command(HELP_BUTTON), TRUE);
    EXPECT_EQ(Command(ABOUT_PICTURE, STN_CLICKED), TRUE);
    EXPECT_EQ(Command(ADDRESS_BUTTON), TRUE);
    EXPECT_EQ(recording.calls,
              (Calls{
                  "ShellExecute(null, \"open\", \"c:\\program files\\grommetworks\\kbrwl\\readme.htm\", null, null, 0)",
                  "ShellExecute(null, \"open\", " + address + ", null, null, 0)",
                  "ShellExecute(null, \"open\", " + address + ", null, null, 0)",
              }));
}

TEST_F(SettingsDialog, OnlyTheControlIdOfACommandCounts)
{
    Settings = SettingsRecord{20, 200, false, false};
    // A notification code in the high word does not change what a command does.
    EXPECT_EQ(Command(BACKGROUND_CHECK, 5), TRUE);
    EXPECT_TRUE(Settings.DrawBG);
    // Commands from ids the dialog does not know are handled and do nothing.
    for (int id : {0, 3, 1000, 1005, 1008, 65535}) {
        EXPECT_EQ(Command(id), TRUE);
    }
    EXPECT_EQ(recording.calls, Calls{});
    EXPECT_EQ(Settings.MaxHands, 20);
    EXPECT_TRUE(Settings.DrawBG);
    EXPECT_FALSE(Settings.Skintone);
}

TEST_F(SettingsDialog, OtherMessagesAreNotHandled)
{
    Settings = SettingsRecord{20, 200, false, false};
    for (UINT message : {0x0000u /*WM_NULL*/, 0x0010u /*WM_CLOSE*/, 0x0115u /*WM_VSCROLL*/, 0x0200u})
        EXPECT_EQ(Send(message, MAKEWPARAM(IDOK, 0), 0), FALSE);
    EXPECT_EQ(recording.calls, Calls{});
    EXPECT_FALSE(std::filesystem::exists(storeFile));
}

// ---- The whole dialog, as the module runs it -------------------------------------------

TEST_F(SettingsDialog, RunsTemplate2003AndSavesWhatTheUserDidOnOk)
{
    WriteWholeFile(storeFile, Store(95, 200, 0, 0));
    recording.script = {
        {WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), reinterpret_cast<LPARAM>(HandleFor(HANDS_BAR))},
        {WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(HandleFor(HANDS_BAR))},
        {WM_COMMAND, MAKEWPARAM(SKINTONE_CHECK, BN_CLICKED), 0},
        {WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0},
        // Nothing after the end reaches the procedure.
        {WM_COMMAND, MAKEWPARAM(SKINTONE_CHECK, BN_CLICKED), 0},
    };
    RunSettingsDialog(HandleFor(77), reinterpret_cast<const void*>(uintptr_t(5)));
    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ(recording.calls.front(), "RunDialog(5, 2003, 77, settings, 0)");
    EXPECT_EQ(recording.calls.back(), "EndDialog(1)");
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 100);
    EXPECT_TRUE(Settings.Skintone);
}

// ---- The platform's part: template, help document, no display ------------------------

TEST(SettingsDialogTemplate, EmbeddedTemplateHoldsTheFrameAndEveryControlInTabOrder)
{
    const ByteSpan text = FindModuleResource(nullptr, "DIALOG", SETTINGS_DIALOG);
    ASSERT_NE(text.data, nullptr);
    DialogTemplate frame;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(text.data, text.size, &frame, &error)) << error;
    EXPECT_EQ(frame.caption, "Knucklebrawl Settings");
    EXPECT_EQ(frame.fontFace, "MS Sans Serif");
    EXPECT_EQ(frame.fontPoints, 8);
    EXPECT_EQ((std::vector<int>{frame.x, frame.y, frame.width, frame.height}), (std::vector<int>{0, 0, 358, 201}));
    EXPECT_EQ(frame.styles,
              (std::vector<std::string>{"WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME", "DS_SETFOREGROUND",
                                        "DS_CENTER", "DS_SETFONT"}));

    struct Expected {
        int id;
        const char* className;
        std::string text;
        int x, y, width, height;
        const char* kindStyle;
        bool tabStop;
    };
    const Expected expected[] = {
        {1, "BUTTON", "OK", 197, 164, 50, 14, "BS_DEFPUSHBUTTON", true},
        {2, "BUTTON", "Cancel", 248, 164, 50, 14, "BS_PUSHBUTTON", true},
        {1001, "BUTTON", "Help", 299, 164, 50, 14, "BS_PUSHBUTTON", true},
        {1002, "STATIC", "#110", 8, 7, 183, 187, "SS_BITMAP", false},
        {1003, "BUTTON", "Draw Colourful Background", 197, 23, 103, 10, "BS_AUTOCHECKBOX", true},
        {1004, "BUTTON", "Use Skin Tones Instead Of Coloured Hands", 197, 42, 154, 10, "BS_AUTOCHECKBOX", true},
        {1005, "SCROLLBAR", "", 197, 76, 150, 11, "SBS_HORZ", false},
        {-1, "STATIC", "Number Of Hands", 241, 67, 58, 8, "SS_LEFT", false},
        {-1, "STATIC", "Not Many", 197, 88, 32, 8, "SS_LEFT", false},
        {-1, "STATIC", "Too Many", 314, 88, 33, 8, "SS_LEFT", false},
        {1007, "SCROLLBAR", "", 197, 112, 150, 11, "SBS_HORZ", false},
        {-1, "STATIC", "Hand Size", 254, 103, 34, 8, "SS_LEFT", false},
        {-1, "STATIC", "Small", 197, 123, 18, 8, "SS_LEFT", false},
        {-1, "STATIC", "Huge", 329, 123, 18, 8, "SS_LEFT", false},
        {1006, "BUTTON", KB_PRODUCT_URL, 197, 144, 152, 14, "BS_PUSHBUTTON", true},
    };
    ASSERT_EQ(frame.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DialogControlTemplate& control = frame.controls[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": " + want.text);
        EXPECT_EQ(control.id, want.id);
        EXPECT_EQ(control.className, want.className);
        EXPECT_EQ(control.text, want.text);
        EXPECT_EQ((std::vector<int>{control.x, control.y, control.width, control.height}),
                  (std::vector<int>{want.x, want.y, want.width, want.height}));
        EXPECT_TRUE(control.HasStyle(want.kindStyle));
        EXPECT_EQ(control.HasStyle("WS_TABSTOP"), want.tabStop);
        EXPECT_TRUE(control.HasStyle("WS_CHILD") && control.HasStyle("WS_VISIBLE"));
    }
    const DialogControlTemplate& picture = frame.controls[3];
    EXPECT_TRUE(picture.HasStyle("SS_NOTIFY") && picture.HasStyle("SS_SUNKEN") && picture.HasStyle("WS_BORDER"));
}

TEST(SettingsDialogTemplate, DamagedTemplatesAreRefused)
{
    const char* cases[] = {
        "",
        "; only a comment\n",
        "CAPTION \"before the frame\"\nDIALOG 0 0 10 10\n",
        "DIALOG 0 0 10\n",
        "DIALOG 0 0 10 10\nDIALOG 0 0 10 10\n",
        "DIALOG 0 0 10 10\nCAPTION \"unclosed\n",
        "DIALOG 0 0 10 10\nCONTROL 1 BUTTON \"OK\" 1 2 3\n",
        "DIALOG 0 0 10 10\nCONTROL 1 LISTBOX \"OK\" 1 2 3 4\n",
        "DIALOG 0 0 10 10\nCONTROL 1 BUTTON OK 1 2 3 4\n",
        "DIALOG 0 0 10 10\nCONTROL x BUTTON \"OK\" 1 2 3 4\n",
        "DIALOG 0 0 10 10\nFONT 0 \"Face\"\n",
        "DIALOG 0 0 10 10\nMENU 1\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        DialogTemplate frame;
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(reinterpret_cast<const uint8_t*>(text), std::strlen(text), &frame, &error));
        EXPECT_FALSE(error.empty());
    }
    const char good[] = "DIALOG 1 2 30 40\r\nCONTROL 7 STATIC \"say \"\"hi\"\"\" 1 2 3 4 SS_LEFT\r\n";
    DialogTemplate frame;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(reinterpret_cast<const uint8_t*>(good), sizeof good - 1, &frame, &error)) << error;
    ASSERT_EQ(frame.controls.size(), 1u);
    EXPECT_EQ(frame.controls[0].text, "say \"hi\"");
    EXPECT_EQ(frame.controls[0].styles, std::vector<std::string>{"SS_LEFT"});
}

TEST(SettingsDialogHelp, TheFixedHelpPathNamesTheShippedDocument)
{
    const std::string resolved = ResolveShellTarget(HELP_DOCUMENT);
    EXPECT_NE(resolved, HELP_DOCUMENT);
    EXPECT_TRUE(resolved.ends_with("/readme.htm")) << resolved;
    EXPECT_EQ(ReadWholeFile(resolved), ReadWholeFile(std::string(KB_SOURCE_DIR) + "/resources/readme.htm"));
    EXPECT_NE(ReadWholeFile(resolved).find("Knucklebrawl"), std::string::npos);
    // The same path in other letter cases is the same file on the system it names.
    EXPECT_EQ(std::string(ResolveShellTarget("C:\\Program Files\\Grommetworks\\KBRWL\\readme.htm")), resolved);
    // Anything else is passed on as it is.
    EXPECT_STREQ(ResolveShellTarget(PRODUCT_ADDRESS), PRODUCT_ADDRESS);
    EXPECT_STREQ(ResolveShellTarget("c:\\program files\\other\\readme.htm"), "c:\\program files\\other\\readme.htm");
}

TEST(SettingsDialogDisplay, WithoutADisplayTheDialogSaysSoAndChangesNothing)
{
    TempFolder home;
    setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string storeFile = home.path + "/Grommetworks/KBRWL";
    const std::string stored = Store(33, 150, 1, 0);
    WriteWholeFile(storeFile, stored);
    Settings = SettingsRecord{44, 250, false, true};
    // The dialog library a module finds beside itself.
    std::string error;
    ActiveDialogRuntime = LoadDialogRuntime(KB_KNUCKLEBRAWL_DIALOG_PATH, &error);
    ASSERT_NE(ActiveDialogRuntime, nullptr) << error;

    testing::internal::CaptureStderr();
    RunSettingsDialog(nullptr, nullptr);
    ActiveDialogRuntime = nullptr;
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(storeFile), stored);
    EXPECT_EQ(Settings.MaxHands, 44);
    EXPECT_EQ(Settings.HandSize, 250);
    EXPECT_FALSE(Settings.DrawBG);
    EXPECT_TRUE(Settings.Skintone);
}

}  // namespace
