#include "windowhints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The Motif hints' fields and bits, as window managers read them.
struct MotifHints
{
    uint32_t flags, functions, decorations;
    int32_t inputMode;
    uint32_t status;
};
enum : uint32_t {
    MotifFunctionsGiven = 1u << 0,
    MotifDecorationsGiven = 1u << 1,
    MotifFunctionMove = 1u << 2,
    MotifFunctionClose = 1u << 5,
    MotifDecorationBorder = 1u << 1,
    MotifDecorationTitle = 1u << 3,
    MotifDecorationMenu = 1u << 4,
};

} // namespace

void AskNoTaskBarEntry(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Set on the window before it is mapped, where a window manager reads it;
    // Qt adds its own states to these when it maps the window.
    const std::array<xcb_atom_t, 2> states {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                            atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()),
                        atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

void AskFixedFrame(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Qt's hints always allow a resize, and with it a maximise in many window
    // managers, whatever the size hints say. These replace them: moving and
    // closing only, and a border, a title and a window menu without resize
    // handles. Qt writes its own again only when the window's flags change.
    const xcb_atom_t motif = atom(connection, "_MOTIF_WM_HINTS");
    const MotifHints hints {
        MotifFunctionsGiven | MotifDecorationsGiven, MotifFunctionMove | MotifFunctionClose,
        MotifDecorationBorder | MotifDecorationTitle | MotifDecorationMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif,
                        motif, 32, sizeof hints / sizeof(uint32_t), &hints);
    xcb_flush(connection);
}

bool HeldEnlarged(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    // The window manager's own word, _NET_WM_STATE as it stands now: the
    // configure notice of a full screen may come before the state's change.
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, false, xcb_window_t(window->winId()),
                           atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    const std::array<xcb_atom_t, 3> enlarged {atom(connection, "_NET_WM_STATE_FULLSCREEN"),
                                              atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                              atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    for (int i = 0; i < count; ++i) {
        for (const xcb_atom_t state : enlarged) {
            if (states[i] == state)
                return true;
        }
    }
    return false;
}
