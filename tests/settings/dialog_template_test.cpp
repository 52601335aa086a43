// The settings dialog on Windows: the system's dialog manager builds
// template 2003 from the resources and runs the same procedure the other
// platforms run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/offered_channel.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/private_registry.h"

namespace {

struct ControlRow {
    int id;
    const char* className;
    const char* text;
    int x, y, width, height;  // dialog units
};

// The template in its order, which is also the tab order.
const ControlRow TEMPLATE_ROWS[] = {
    {1, "Button", "OK", 197, 164, 50, 14},
    {2, "Button", "Cancel", 248, 164, 50, 14},
    {1001, "Button", "Help", 299, 164, 50, 14},
    {1002, "Static", nullptr, 8, 7, 183, 187},
    {1003, "Button", "Draw Colourful Background", 197, 23, 103, 10},
    {1004, "Button", "Use Skin Tones Instead Of Coloured Hands", 197, 42, 154, 10},
    {1005, "ScrollBar", "", 197, 76, 150, 11},
    {-1, "Static", "Number Of Hands", 241, 67, 58, 8},
    {-1, "Static", "Not Many", 197, 88, 32, 8},
    {-1, "Static", "Too Many", 314, 88, 33, 8},
    {1007, "ScrollBar", "", 197, 112, 150, 11},
    {-1, "Static", "Hand Size", 254, 103, 34, 8},
    {-1, "Static", "Small", 197, 123, 18, 8},
    {-1, "Static", "Huge", 329, 123, 18, 8},
    {1006, "Button", KB_PRODUCT_URL, 197, 144, 152, 14},
};

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class WindowsSettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(registry.path.empty());
        Settings = SettingsRecord{-7, -7, true, true};
    }

    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
    }

    // The dialog without its modal loop, so that the test sends the messages.
    void Open()
    {
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(SETTINGS_DIALOG), nullptr,
                                    SettingsDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << "template 2003 did not make a dialog, error " << GetLastError();
    }

    void Scroll(int barId, int code, int position = 0)
    {
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(position)),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, barId)));
    }

    int Thumb(int barId) { return GetScrollPos(GetDlgItem(dialog, barId), SB_CTL); }

    PrivateRegistry registry;
    HWND dialog = nullptr;
};

TEST_F(WindowsSettingsDialog, TheTemplateHasEveryControlInOrderAndInPlace)
{
    Open();
    EXPECT_EQ(TextOf(dialog), "Knucklebrawl Settings");
    RECT frame = {0, 0, 358, 201};
    MapDialogRect(dialog, &frame);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, frame.right);
    EXPECT_EQ(client.bottom, frame.bottom);
    HWND control = GetWindow(dialog, GW_CHILD);
    for (const ControlRow& row : TEMPLATE_ROWS) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(control, nullptr) << "fewer controls than the template has";
        EXPECT_EQ(GetDlgCtrlID(control), row.id == -1 ? 0xFFFF : row.id);
        EXPECT_STREQ(ClassOf(control).c_str(), row.className);
        if (row.text) {
            EXPECT_EQ(TextOf(control), row.text);
        }
        // Each of the four figures converts to pixels on its own, as the
        // dialog manager converts them.
        RECT expected = {row.x, row.y, row.width, row.height}, actual{};
        MapDialogRect(dialog, &expected);
        GetWindowRect(control, &actual);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // A picture control takes the size of its bitmap.
        if (row.id != ABOUT_PICTURE) {
            EXPECT_EQ(actual.right - actual.left, expected.right);
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        }
        control = GetWindow(control, GW_HWNDNEXT);
    }
    EXPECT_EQ(control, nullptr) << "more controls than the template has";
    EXPECT_NE(SendDlgItemMessageA(dialog, ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0), 0)
        << "the about picture shows bitmap 110";
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
}

// Template 2003 as the resources hold it, with its font's point size set
// to `points`: the dialog units, and so the pixels of every control, follow
// the font, where the bitmap's pixels do not.
std::vector<WORD> TemplateWithFontSize(WORD points)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(SETTINGS_DIALOG), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found)
        return {};
    const auto* words = static_cast<const WORD*>(LockResource(LoadResource(self, found)));
    std::vector<WORD> copy(words, words + SizeofResource(self, found) / sizeof(WORD));
    // DLGTEMPLATE: style, extended style, count, x, y, cx, cy (nine words),
    // then the menu, class and caption, then the point size.
    std::size_t at = 9;
    const auto skipNameOrOrdinal = [&] {
        if (copy.at(at) == 0xFFFF)
            at += 2;
        else
            while (copy.at(at++) != 0) {
            }
    };
    skipNameOrOrdinal();
    skipNameOrOrdinal();
    while (copy.at(at++) != 0) {
    }
    copy.at(at) = points;
    return copy;
}

// The picture shows its bitmap whole at its own size in pixels, beside the
// other controls and inside the dialog, whatever the font makes of the
// dialog units: the template's own 8 points, and smaller and larger ones.
TEST_F(WindowsSettingsDialog, ThePictureShowsItsBitmapAtItsOwnSizeWhateverTheFont)
{
    for (const WORD points : {WORD(8), WORD(5), WORD(6), WORD(12)}) {
        SCOPED_TRACE(testing::Message() << points << " points");
        const std::vector<WORD> bytes = TemplateWithFontSize(points);
        ASSERT_FALSE(bytes.empty());
        dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                            reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
                                            SettingsDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
        HWND picture = GetDlgItem(dialog, ABOUT_PICTURE);
        const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP size{};
        ASSERT_NE(GetObjectA(bitmap, sizeof size, &size), 0);
        EXPECT_EQ(size.bmWidth, 270);
        EXPECT_EQ(size.bmHeight, 300);
        RECT client{};
        GetClientRect(picture, &client);
        EXPECT_EQ(client.right, size.bmWidth);
        EXPECT_EQ(client.bottom, size.bmHeight);

        RECT pictureRect{}, dialogClient{};
        GetWindowRect(picture, &pictureRect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&pictureRect), 2);
        GetClientRect(dialog, &dialogClient);
        for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
            SCOPED_TRACE(GetDlgCtrlID(control));
            RECT rect{}, overlap{};
            GetWindowRect(control, &rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
            EXPECT_GE(rect.left, 0);
            EXPECT_GE(rect.top, 0);
            EXPECT_LE(rect.right, dialogClient.right) << "outside the dialog";
            EXPECT_LE(rect.bottom, dialogClient.bottom) << "outside the dialog";
            if (control != picture) {
                EXPECT_FALSE(IntersectRect(&overlap, &rect, &pictureRect)) << "over the picture";
            }
        }
        DestroyWindow(dialog);
        dialog = nullptr;
    }
}

TEST_F(WindowsSettingsDialog, OpensWithTheStoredValuesNotThoseInMemory)
{
    StoreSettingsDword("MaxHands", 500);
    StoreSettingsDword("HandSize", 75);
    StoreSettingsDword("DrawBG", 7);
    Open();
    int minimum = 0, maximum = 0;
    GetScrollRange(GetDlgItem(dialog, HANDS_BAR), SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(Thumb(HANDS_BAR), 100) << "a stored 500 puts the thumb at the right end";
    GetScrollRange(GetDlgItem(dialog, SIZE_BAR), SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, 50);
    EXPECT_EQ(maximum, 400);
    EXPECT_EQ(Thumb(SIZE_BAR), 75);
    EXPECT_EQ(IsDlgButtonChecked(dialog, BACKGROUND_CHECK), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, SKINTONE_CHECK), UINT(BST_UNCHECKED));
    EXPECT_EQ(Settings.MaxHands, 500);
}

TEST_F(WindowsSettingsDialog, ScrollCodesMoveTheSettingAndTheThumbTogether)
{
    StoreSettingsDword("MaxHands", 95);
    Open();
    const struct {
        int bar, code, position;
        int32_t expected;
    } steps[] = {
        {HANDS_BAR, SB_PAGERIGHT, 0, 100},     {HANDS_BAR, SB_LINERIGHT, 0, 100}, {HANDS_BAR, SB_THUMBTRACK, 40, 100},
        {HANDS_BAR, SB_THUMBPOSITION, 40, 40}, {HANDS_BAR, SB_LEFT, 0, 10},       {HANDS_BAR, SB_LINELEFT, 0, 10},
        {SIZE_BAR, SB_RIGHT, 0, 400},          {SIZE_BAR, SB_PAGELEFT, 0, 390},   {SIZE_BAR, SB_LEFT, 0, 50},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "bar " << step.bar << " code " << step.code);
        Scroll(step.bar, step.code, step.position);
        const int32_t value = step.bar == HANDS_BAR ? Settings.MaxHands : Settings.HandSize;
        EXPECT_EQ(value, step.expected);
        EXPECT_EQ(Thumb(step.bar), step.expected);
    }
}

TEST_F(WindowsSettingsDialog, ACheckBoxClickMovesItsMarkAndTheSettingTogether)
{
    Open();
    for (int click = 1; click <= 2; ++click) {
        SendDlgItemMessageA(dialog, BACKGROUND_CHECK, BM_CLICK, 0, 0);
        EXPECT_EQ(Settings.DrawBG, click == 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, BACKGROUND_CHECK), click == 1 ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED));
    }
}

// The modal dialog, closed by a key the dialog manager turns into a
// command: Enter is the default button, OK, and saves; Escape is Cancel.
struct KeyToSend {
    WPARAM key = 0;
    int ticks = 0;
};
KeyToSend PendingKey;

void CALLBACK PressKeyInDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowA(nullptr, "Knucklebrawl Settings");
    if (!dialog || ++PendingKey.ticks < 3)
        return;
    KillTimer(nullptr, timer);
    // One step right on the hands bar first, so that saving shows.
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, HANDS_BAR)));
    PostMessageA(GetFocus(), WM_KEYDOWN, PendingKey.key, 0);
    PostMessageA(GetFocus(), WM_KEYUP, PendingKey.key, 0);
}

TEST_F(WindowsSettingsDialog, EnterSavesAndEscapeDoesNot)
{
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
        StoreSettingsDword("MaxHands", 30);
        PendingKey = KeyToSend{key, 0};
        ASSERT_NE(SetTimer(nullptr, 0, 50, PressKeyInDialog), 0u);
        const INT_PTR result = RunDialog(nullptr, SETTINGS_DIALOG, nullptr, SettingsDialogProc, 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Settings.MaxHands, 31) << "the step shows in memory either way";
        LoadSettings();
        EXPECT_EQ(Settings.MaxHands, key == VK_RETURN ? 31 : 30);
    }
}

// OK that cannot save: the system's message box over the dialog names the
// key and the reason, the dialog stays open with the user's change, and
// once the cause is gone, OK saves it. A timer plays the user inside the
// modal loops.
struct FailingSave {
    int step = 0;
    int ticks = 0;
    HWND dialog = nullptr;
    std::string message;  // the message box's text
    bool openUnderTheMessage = false;
    bool openAfterTheMessage = false;
    bool failedAgain = false;
};
FailingSave Script;

BOOL CALLBACK CollectStaticText(HWND control, LPARAM text)
{
    if (ClassOf(control) == "Static" && !TextOf(control).empty())
        *reinterpret_cast<std::string*>(text) += TextOf(control) + "\n";
    return TRUE;
}

void PressOk(HWND dialog)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void CALLBACK PlayFailingSave(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowA(nullptr, SAVE_FAILURE_CAPTION);
    if (++Script.ticks > 200) {
        // Something went wrong: end it all rather than hang.
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (Script.dialog)
            EndDialog(Script.dialog, 99);
        return;
    }
    switch (Script.step) {
    case 0:
        Script.dialog = FindWindowA(nullptr, "Knucklebrawl Settings");
        if (!Script.dialog)
            return;
        SendMessageA(Script.dialog, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(Script.dialog, HANDS_BAR)));
        PressOk(Script.dialog);
        Script.step = 1;
        return;
    case 1:
        if (!box)
            return;
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&Script.message));
        Script.openUnderTheMessage = IsWindow(Script.dialog) && IsWindowVisible(Script.dialog);
        // The cause goes away: the volatile keys (all of the path that was
        // created with the volatile parent) that refused the lasting one.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        Script.step = 2;
        return;
    case 2:
        if (box)
            return;
        Script.openAfterTheMessage = IsWindow(Script.dialog) && IsWindowVisible(Script.dialog);
        PressOk(Script.dialog);
        Script.step = 3;
        return;
    case 3:
        // A second message box would mean that the second OK failed too.
        Script.failedAgain = box != nullptr;
        if (box)
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
    }
}

TEST_F(WindowsSettingsDialog, OkThatCannotSaveShowsWhereAndWhyAndTheDialogStaysOpen)
{
    ASSERT_TRUE(MakeSettingsKeyUncreatable());
    Script = FailingSave{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, PlayFailingSave);
    ASSERT_NE(timer, 0u);
    const INT_PTR result = RunDialog(nullptr, SETTINGS_DIALOG, nullptr, SettingsDialogProc, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(Script.failedAgain);
    EXPECT_NE(Script.message.find("HKEY_CURRENT_USER\\Software\\Grommetworks\\KBRWL"), std::string::npos)
        << Script.message;
    EXPECT_NE(Script.message.find("volatile"), std::string::npos) << "the system's reason: " << Script.message;
    EXPECT_TRUE(Script.openUnderTheMessage);
    EXPECT_TRUE(Script.openAfterTheMessage);
    EXPECT_EQ(Settings.MaxHands, 21);
    Settings = SettingsRecord{};
    LoadSettings();
    EXPECT_EQ(Settings.MaxHands, 21) << "the step made before the failed save was saved on the second OK";
}

// The module cannot show a dialog its instance lacks: it reports the error
// (here on standard error) and asks the host to quit.
TEST_F(WindowsSettingsDialog, ADialogThatCannotBeShownIsReportedAsAnError)
{
    testing::internal::CaptureStderr();
    RunSettingsDialog(nullptr, GetModuleHandleA("kernel32.dll"));
    const std::string said = testing::internal::GetCapturedStderr();
    MSG quit{};
    const bool quitPosted = PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(said, "Error!: The settings dialog cannot be shown.\n");
    EXPECT_TRUE(quitPosted);
    EXPECT_EQ(KnucklebrawlHostChannel.quitRequested, 1);
    KnucklebrawlHostChannel.quitRequested = 0;
}

}  // namespace
