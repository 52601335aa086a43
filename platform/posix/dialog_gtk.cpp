// Shows dialog templates with GTK 3 and runs their procedures. The controls
// sit at the template's positions, and the user's actions reach the
// procedure as the messages a dialog procedure expects: WM_INITDIALOG,
// WM_HSCROLL with a scroll code, WM_COMMAND with a control id.
#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/platform.h"
#include "platform/posix/dialog_runtime.h"
#include "platform/posix/dialog_template.h"

namespace {

// The module's resources and its shell, as the module hands them over.
const DialogServices* Module = nullptr;

// A dialog unit is a quarter of the template font's average character width
// across and an eighth of its height down; 8-point MS Sans Serif at 96 dots
// per inch has 6 × 13 pixel characters.
constexpr int BASE_UNIT_X = 6;
constexpr int BASE_UNIT_Y = 13;

int PixelsAcross(int units)
{
    return units * BASE_UNIT_X / 4;
}

int PixelsDown(int units)
{
    return units * BASE_UNIT_Y / 8;
}

struct DialogBox;

// The dialog itself (id 0) or one of its controls; its address is its HWND.
struct DialogItem {
    DialogBox* box = nullptr;
    int id = 0;
    GtkWidget* widget = nullptr;
    gulong clickedHandler = 0;  // blocked while the runtime sets a check mark
    bool pressed = false;       // a mouse button is down on this scroll bar's trough or thumb
    bool tracking = false;      // its thumb is being dragged
    int trackPosition = 0;
    int arrowCode = 0;  // the line step an arrow held down repeats
    guint arrowTimer = 0;
};

struct DialogBox {
    DLGPROC procedure = nullptr;
    GtkWidget* window = nullptr;
    GMainLoop* loop = nullptr;
    std::vector<std::unique_ptr<DialogItem>> items;  // the dialog, then the controls in tab order
    INT_PTR result = 0;
    bool ended = false;
};

HWND HandleOf(DialogItem* item)
{
    return reinterpret_cast<HWND>(item);
}

DialogItem* ItemOf(HWND handle)
{
    return reinterpret_cast<DialogItem*>(handle);
}

DialogItem* FindItem(DialogBox* box, int id)
{
    for (size_t i = 1; i < box->items.size(); ++i)
        if (box->items[i]->id == id)
            return box->items[i].get();
    return nullptr;
}

INT_PTR Send(DialogBox* box, UINT message, WPARAM wParam, LPARAM lParam)
{
    return box->procedure(HandleOf(box->items[0].get()), message, wParam, lParam);
}

void SendCommand(DialogBox* box, int id, WORD code)
{
    DialogItem* control = FindItem(box, id);
    Send(box, WM_COMMAND, MAKEWPARAM(WORD(id), code), reinterpret_cast<LPARAM>(HandleOf(control)));
}

void SendScroll(DialogItem* bar, int code, int position)
{
    Send(bar->box, WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(position)), reinterpret_cast<LPARAM>(HandleOf(bar)));
}

// ---- What the user does ----------------------------------------------------

void OnClicked(GtkButton*, gpointer data)
{
    auto* item = static_cast<DialogItem*>(data);
    SendCommand(item->box, item->id, BN_CLICKED);
}

gboolean OnPictureClicked(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto* item = static_cast<DialogItem*>(data);
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
        SendCommand(item->box, item->id, STN_CLICKED);
    return TRUE;
}

int ThumbPosition(DialogItem* bar, double value)
{
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(bar->widget));
    const double last = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
    return int(std::lround(std::clamp(value, gtk_adjustment_get_lower(adjustment), last)));
}

// Every user action on a scroll bar arrives here with the kind of step it
// means; the procedure decides the new position and sets it.
gboolean OnScrollChange(GtkRange*, GtkScrollType scroll, gdouble value, gpointer data)
{
    auto* bar = static_cast<DialogItem*>(data);
    int code = 0;
    switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_LEFT:
    case GTK_SCROLL_STEP_UP: code = SB_LINELEFT; break;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_RIGHT:
    case GTK_SCROLL_STEP_DOWN: code = SB_LINERIGHT; break;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_LEFT:
    case GTK_SCROLL_PAGE_UP: code = SB_PAGELEFT; break;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_RIGHT:
    case GTK_SCROLL_PAGE_DOWN: code = SB_PAGERIGHT; break;
    case GTK_SCROLL_START: code = SB_LEFT; break;
    case GTK_SCROLL_END: code = SB_RIGHT; break;
    case GTK_SCROLL_JUMP:
        // Without a button down this is the mouse wheel, which a scroll bar
        // control does not follow.
        if (!bar->pressed)
            return TRUE;
        bar->tracking = true;
        bar->trackPosition = ThumbPosition(bar, value);
        SendScroll(bar, SB_THUMBTRACK, bar->trackPosition);
        // The thumb follows the pointer while it is dragged; the procedure
        // hears the position when it is released.
        return FALSE;
    default: return TRUE;
    }
    SendScroll(bar, code, 0);
    return TRUE;
}

gboolean OnScrollPress(GtkWidget*, GdkEventButton*, gpointer data)
{
    static_cast<DialogItem*>(data)->pressed = true;
    return FALSE;
}

gboolean OnScrollRelease(GtkWidget*, GdkEventButton*, gpointer data)
{
    auto* bar = static_cast<DialogItem*>(data);
    bar->pressed = false;
    if (bar->tracking) {
        bar->tracking = false;
        SendScroll(bar, SB_THUMBPOSITION, bar->trackPosition);
    }
    SendScroll(bar, SB_ENDSCROLL, 0);
    return FALSE;
}

// The arrows at the ends of a scroll bar step a line when pressed and keep
// stepping while held, as a system scroll bar's arrows do.
constexpr guint ARROW_FIRST_REPEAT_MS = 400;
constexpr guint ARROW_REPEAT_MS = 50;

struct ArrowButton {
    DialogItem* bar;
    int code;
};

gboolean OnArrowRepeat(gpointer data)
{
    auto* bar = static_cast<DialogItem*>(data);
    SendScroll(bar, bar->arrowCode, 0);
    return G_SOURCE_CONTINUE;
}

gboolean OnArrowFirstRepeat(gpointer data)
{
    auto* bar = static_cast<DialogItem*>(data);
    bar->arrowTimer = g_timeout_add(ARROW_REPEAT_MS, OnArrowRepeat, bar);
    SendScroll(bar, bar->arrowCode, 0);
    return G_SOURCE_REMOVE;
}

void StopArrow(DialogItem* bar)
{
    if (bar->arrowTimer != 0)
        g_source_remove(bar->arrowTimer);
    bar->arrowTimer = 0;
}

gboolean OnArrowPress(GtkWidget*, GdkEventButton* event, gpointer data)
{
    const auto* arrow = static_cast<ArrowButton*>(data);
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    StopArrow(arrow->bar);
    arrow->bar->arrowCode = arrow->code;
    arrow->bar->arrowTimer = g_timeout_add(ARROW_FIRST_REPEAT_MS, OnArrowFirstRepeat, arrow->bar);
    SendScroll(arrow->bar, arrow->code, 0);
    return FALSE;
}

gboolean OnArrowRelease(GtkWidget*, GdkEventButton* event, gpointer data)
{
    const auto* arrow = static_cast<ArrowButton*>(data);
    if (event->button != GDK_BUTTON_PRIMARY || arrow->bar->arrowTimer == 0)
        return FALSE;
    StopArrow(arrow->bar);
    SendScroll(arrow->bar, SB_ENDSCROLL, 0);
    return FALSE;
}

GtkWidget* BuildArrow(DialogItem* bar, int code, const char* icon, int size)
{
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
    gtk_widget_set_can_focus(button, FALSE);
    gtk_widget_set_size_request(button, size, -1);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "scroll-arrow");
    auto* arrow = new ArrowButton{bar, code};
    g_signal_connect_data(
        button, "button-press-event", G_CALLBACK(OnArrowPress), arrow,
        [](gpointer data, GClosure*) { delete static_cast<ArrowButton*>(data); }, GConnectFlags(0));
    g_signal_connect(button, "button-release-event", G_CALLBACK(OnArrowRelease), arrow);
    return button;
}

bool IsPushButton(GtkWidget* widget)
{
    return widget && GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget);
}

// Enter presses the focused push button, or else OK; Escape is Cancel.
gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer data)
{
    auto* box = static_cast<DialogBox*>(data);
    switch (event->keyval) {
    case GDK_KEY_Escape: SendCommand(box, IDCANCEL, BN_CLICKED); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (IsPushButton(gtk_window_get_focus(GTK_WINDOW(window))))
            return FALSE;
        SendCommand(box, IDOK, BN_CLICKED);
        return TRUE;
    default: return FALSE;
    }
}

// The close box is Cancel; the procedure ends the dialog.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    SendCommand(static_cast<DialogBox*>(data), IDCANCEL, BN_CLICKED);
    return TRUE;
}

// ---- Stop signals --------------------------------------------------------------

// SIGINT and SIGTERM close a shown dialog as Cancel does: a modal dialog
// must not leave the program deaf to them. The handler that was in place
// still hears the signal, at once, or after the dialog has closed when it
// was the default action (ending the process).
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM};

int StopPipe[2] = {-1, -1};
struct sigaction Previous[std::size(STOP_SIGNALS)];
bool Caught[std::size(STOP_SIGNALS)];
volatile std::sig_atomic_t DeferredSignal = 0;

void OnStopSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(StopPipe[1], &byte, 1);
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        if (STOP_SIGNALS[i] != signal)
            continue;
        const struct sigaction& previous = Previous[i];
        if (previous.sa_flags & SA_SIGINFO)
            previous.sa_sigaction(signal, info, context);
        else if (previous.sa_handler == SIG_DFL)
            DeferredSignal = signal;
        else if (previous.sa_handler != SIG_IGN)
            previous.sa_handler(signal);
    }
    errno = savedErrno;
}

gboolean OnStopPipe(gint descriptor, GIOCondition, gpointer data)
{
    char bytes[16];
    while (read(descriptor, bytes, sizeof bytes) > 0) {}
    auto* box = static_cast<DialogBox*>(data);
    if (!box->ended)
        SendCommand(box, IDCANCEL, BN_CLICKED);
    return G_SOURCE_CONTINUE;
}

// Catches the stop signals while the dialog is shown, from its making to its end.
struct StopSignalWatch {
    guint source = 0;

    explicit StopSignalWatch(DialogBox* box)
    {
        if (!g_unix_open_pipe(StopPipe, FD_CLOEXEC, nullptr))
            return;
        fcntl(StopPipe[0], F_SETFL, O_NONBLOCK);
        fcntl(StopPipe[1], F_SETFL, O_NONBLOCK);
        source = g_unix_fd_add(StopPipe[0], G_IO_IN, OnStopPipe, box);
        DeferredSignal = 0;
        struct sigaction action {};
        action.sa_sigaction = OnStopSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
            sigaction(STOP_SIGNALS[i], nullptr, &Previous[i]);
            // A signal the program ignores (a job started in the
            // background) stays ignored.
            Caught[i] = Previous[i].sa_handler != SIG_IGN && sigaction(STOP_SIGNALS[i], &action, nullptr) == 0;
        }
    }
    ~StopSignalWatch()
    {
        if (!source)
            return;
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
            if (Caught[i])
                sigaction(STOP_SIGNALS[i], &Previous[i], nullptr);
        g_source_remove(source);
        close(StopPipe[0]);
        close(StopPipe[1]);
        StopPipe[0] = StopPipe[1] = -1;
        if (DeferredSignal)
            raise(DeferredSignal);
    }
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;
};

// ---- Building the dialog -----------------------------------------------------

// Bottom-up blue-green-red rows become a top-down RGB picture.
GdkPixbuf* LoadPicture(const void* instance, const std::string& text)
{
    if (text.size() < 2 || text[0] != '#')
        return nullptr;
    BitmapImage image;
    if (!Module->loadBitmapImage(instance, uint16_t(std::atoi(text.c_str() + 1)), &image))
        return nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height);
    if (picture) {
        guchar* pixels = gdk_pixbuf_get_pixels(picture);
        const int rowstride = gdk_pixbuf_get_rowstride(picture);
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* from = image.pixels + size_t(image.height - 1 - y) * size_t(image.stride);
            guchar* to = pixels + size_t(y) * size_t(rowstride);
            for (int x = 0; x < image.width; ++x) {
                to[3 * x + 0] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x + 0];
            }
        }
    }
    Module->deleteBitmapImage(&image);
    return picture;
}

// The widget for one control, with the handlers that turn its use into messages.
GtkWidget* BuildControl(const void* instance, const DialogControlTemplate& control, DialogItem* item, GtkWindow* window)
{
    if (control.className == "SCROLLBAR") {
        // Horizontal, as every bar of these templates is: arrows as wide as
        // the bar is high, and the trough with its thumb between them.
        GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 1, 1, 10, 1);
        GtkWidget* bar = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, adjustment);
        item->widget = bar;
        g_signal_connect(bar, "change-value", G_CALLBACK(OnScrollChange), item);
        g_signal_connect(bar, "button-press-event", G_CALLBACK(OnScrollPress), item);
        g_signal_connect(bar, "button-release-event", G_CALLBACK(OnScrollRelease), item);
        const int arrowSize = PixelsDown(control.height);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_pack_start(GTK_BOX(box), BuildArrow(item, SB_LINELEFT, "pan-start-symbolic", arrowSize), FALSE, FALSE,
                           0);
        gtk_box_pack_start(GTK_BOX(box), bar, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), BuildArrow(item, SB_LINERIGHT, "pan-end-symbolic", arrowSize), FALSE, FALSE,
                           0);
        return box;
    }
    if (control.className == "STATIC" && control.HasStyle("SS_BITMAP")) {
        GtkWidget* image = gtk_image_new();
        if (GdkPixbuf* picture = LoadPicture(instance, control.text)) {
            gtk_image_set_from_pixbuf(GTK_IMAGE(image), picture);
            g_object_unref(picture);
        }
        GtkWidget* frame = gtk_frame_new(nullptr);
        if (control.HasStyle("SS_SUNKEN") || control.HasStyle("WS_BORDER"))
            gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
        GtkWidget* events = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(events), image);
        gtk_container_add(GTK_CONTAINER(frame), events);
        item->widget = events;
        if (control.HasStyle("SS_NOTIFY"))
            g_signal_connect(events, "button-press-event", G_CALLBACK(OnPictureClicked), item);
        return frame;
    }
    if (control.className == "STATIC") {
        GtkWidget* label = gtk_label_new(control.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), control.HasStyle("SS_RIGHT") ? 1.0f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        item->widget = label;
        return label;
    }
    GtkWidget* button = control.HasStyle("BS_AUTOCHECKBOX") ? gtk_check_button_new_with_label(control.text.c_str())
                                                            : gtk_button_new_with_label(control.text.c_str());
    item->widget = button;
    item->clickedHandler = g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), item);
    if (control.HasStyle("BS_DEFPUSHBUTTON")) {
        gtk_widget_set_can_default(button, TRUE);
        gtk_window_set_default(window, button);
    }
    return button;
}

std::string DialogStyleSheet(const DialogTemplate& frame)
{
    // The template's font, or the nearest the system has, narrowed where the
    // system can, since the template's sizes fit a narrow font; controls as
    // compact as those sizes.
    return "window.dialog-template, window.dialog-template * { font-family: \"" + frame.fontFace +
        "\", sans-serif; font-size: " + std::to_string(frame.fontPoints) +
        "pt; font-stretch: condensed; }\n"
        "window.dialog-template button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
        "window.dialog-template checkbutton { min-height: 0; padding: 0; }\n"
        "window.dialog-template button.scroll-arrow { padding: 0; border-radius: 0; }\n";
}

void BuildDialog(const void* instance, const DialogTemplate& frame, DialogBox* box)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    box->window = window;
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "dialog-template");
    gtk_window_set_title(GTK_WINDOW(window), frame.caption.c_str());
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), box);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), box);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, PixelsAcross(frame.width), PixelsDown(frame.height));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    auto dialogItem = std::make_unique<DialogItem>();
    dialogItem->box = box;
    dialogItem->widget = window;
    box->items.push_back(std::move(dialogItem));

    GList* focusChain = nullptr;
    for (const DialogControlTemplate& control : frame.controls) {
        auto item = std::make_unique<DialogItem>();
        item->box = box;
        item->id = control.id;
        GtkWidget* outer = BuildControl(instance, control, item.get(), GTK_WINDOW(window));
        gtk_widget_set_can_focus(item->widget, control.HasStyle("WS_TABSTOP"));
        gtk_widget_set_size_request(outer, PixelsAcross(control.width), PixelsDown(control.height));
        gtk_fixed_put(GTK_FIXED(fixed), outer, PixelsAcross(control.x), PixelsDown(control.y));
        if (control.HasStyle("WS_TABSTOP"))
            focusChain = g_list_append(focusChain, outer);
        box->items.push_back(std::move(item));
    }
    // Tab moves through the controls in template order, not by their places.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focusChain);
}

DialogItem* FirstTabStop(DialogBox* box)
{
    for (size_t i = 1; i < box->items.size(); ++i)
        if (gtk_widget_get_can_focus(box->items[i]->widget))
            return box->items[i].get();
    return nullptr;
}

// ---- The runtime's calls -------------------------------------------------------

INT_PTR RunDialogBox(const void* instance, uint16_t templateId, DLGPROC procedure, LPARAM initParam)
{
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "Cannot show the settings dialog: there is no display to show it on.\n");
        return -1;
    }
    const ByteSpan text = Module->findResource(instance, "DIALOG", templateId);
    DialogTemplate frame;
    std::string error = "the template is missing";
    if (!text.data || !ParseDialogTemplate(text.data, text.size, &frame, &error)) {
        std::fprintf(stderr, "Cannot show the settings dialog: its description in the module is damaged (%s).\n",
                     error.c_str());
        return -1;
    }
    // A click in the trough moves a page toward the pointer, as the
    // procedure expects of a scroll bar.
    g_object_set(gtk_settings_get_default(), "gtk-primary-button-warps-slider", FALSE, nullptr);
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, DialogStyleSheet(frame).c_str(), -1, nullptr);
    GdkScreen* screen = gdk_screen_get_default();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    DialogBox box;
    box.procedure = procedure;
    BuildDialog(instance, frame, &box);
    const StopSignalWatch stopSignals(&box);
    DialogItem* first = FirstTabStop(&box);
    const INT_PTR focusDefault = Send(&box, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!box.ended) {
        gtk_widget_show_all(box.window);
        gtk_window_present(GTK_WINDOW(box.window));
        if (focusDefault && first) {
            // Taken once shown, so that the first Tab moves on from it.
            gtk_widget_grab_focus(first->widget);
            gtk_window_set_focus_visible(GTK_WINDOW(box.window), TRUE);
        }
        box.loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(box.loop);
        g_main_loop_unref(box.loop);
        box.loop = nullptr;
    }
    for (const auto& item : box.items)
        StopArrow(item.get());
    gtk_widget_destroy(box.window);
    while (gtk_events_pending())
        gtk_main_iteration();
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(style));
    g_object_unref(style);
    return box.result;
}

INT_PTR GtkRunDialog(const void* instance, uint16_t templateId, HWND /*parent: the host's windows are not GTK's*/,
                     DLGPROC procedure, LPARAM initParam)
{
    // Building the dialog allocates; the module's export must never see the
    // exception an allocation that fails would throw. The handlers that run
    // once it is shown allocate nothing.
    try {
        return RunDialogBox(instance, templateId, procedure, initParam);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Cannot show the settings dialog: %s\n", std::strerror(ENOMEM));
        return -1;
    }
}

HWND GtkGetDlgItem(HWND dialog, int id)
{
    if (!dialog)
        return nullptr;
    return HandleOf(FindItem(ItemOf(dialog)->box, id));
}

int GtkGetDlgCtrlID(HWND control)
{
    return control ? ItemOf(control)->id : 0;
}

GtkAdjustment* ScrollBarAdjustment(HWND window, int bar)
{
    if (!window || bar != SB_CTL || !GTK_IS_SCROLLBAR(ItemOf(window)->widget))
        return nullptr;
    return gtk_range_get_adjustment(GTK_RANGE(ItemOf(window)->widget));
}

BOOL GtkSetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL /*redraw: GTK redraws*/)
{
    GtkAdjustment* adjustment = ScrollBarAdjustment(window, bar);
    if (!adjustment || maximum < minimum)
        return FALSE;
    // A page of one position makes every position from minimum to maximum a
    // place for the thumb.
    const double value = std::clamp(gtk_adjustment_get_value(adjustment), double(minimum), double(maximum));
    gtk_adjustment_configure(adjustment, value, minimum, double(maximum) + 1.0, 1, 10, 1);
    return TRUE;
}

int GtkSetScrollPos(HWND window, int bar, int position, BOOL /*redraw: GTK redraws*/)
{
    GtkAdjustment* adjustment = ScrollBarAdjustment(window, bar);
    if (!adjustment)
        return 0;
    const int previous = int(std::lround(gtk_adjustment_get_value(adjustment)));
    // The adjustment keeps the thumb within the range.
    gtk_adjustment_set_value(adjustment, position);
    return previous;
}

BOOL GtkCheckDlgButton(HWND dialog, int id, UINT check)
{
    DialogItem* item = ItemOf(GtkGetDlgItem(dialog, id));
    if (!item || !GTK_IS_TOGGLE_BUTTON(item->widget) || check > BST_CHECKED)
        return FALSE;
    // Setting the mark is not a click: the procedure hears nothing.
    g_signal_handler_block(item->widget, item->clickedHandler);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item->widget), check == BST_CHECKED);
    g_signal_handler_unblock(item->widget, item->clickedHandler);
    return TRUE;
}

BOOL GtkEndDialog(HWND dialog, INT_PTR result)
{
    if (!dialog)
        return FALSE;
    DialogBox* box = ItemOf(dialog)->box;
    box->result = result;
    box->ended = true;
    if (box->loop)
        g_main_loop_quit(box->loop);
    return TRUE;
}

void ShellOpen(HWND, const char*, const char* file, const char*, const char*, int)
{
    Module->openTarget(file);
}

int GtkMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    GtkWindow* parent = owner ? GTK_WINDOW(ItemOf(owner)->box->window) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            (type & MB_ICONERROR) ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), caption);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return IDOK;
}

const DialogRuntime GTK_DIALOG_RUNTIME = {
    GtkRunDialog,      GtkGetDlgItem, GtkGetDlgCtrlID, GtkSetScrollRange, GtkSetScrollPos,
    GtkCheckDlgButton, GtkEndDialog,  ShellOpen,       GtkMessageBox,
};

}  // namespace

KB_EXPORT const DialogRuntime* KnucklebrawlDialogRuntime(const DialogServices* services)
{
    Module = services;
    return &GTK_DIALOG_RUNTIME;
}
