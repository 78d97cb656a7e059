/*
 * Talks to the X server directly, over the connection Qt already holds, to follow the system
 * tray's owner and to read or set window properties that the window manager acts on. Every entry
 * point first asks for that connection and does nothing, or returns an empty value, when there is
 * none. Questions wait for the server's reply, while changes are only buffered by xcb until a
 * flush, so a function that changes something flushes before it returns. Wishes that the manager
 * must carry out go as client messages to the root window, after checking that it lists them as
 * supported.
 */
#include "toolkit/qt/x11_desktop.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vel::qt::x11 {

namespace {

// Null before the application exists and on platforms other than X11. The connection belongs to Qt
// and must not be closed here.
xcb_connection_t* Connection() {
  auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x ? x->connection() : nullptr;
}

// xcb hands out replies allocated with malloc, so they are released with free and not with delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits for a round trip to the server; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const std::string& name, bool onlyIfExists = false) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(
          c, xcb_intern_atom(c, onlyIfExists, static_cast<std::uint16_t>(name.size()), name.data()),
          nullptr),
      &std::free);
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The screen number of $DISPLAY (":0.1" is screen 1), as Qt itself uses it.
int ScreenNumber() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  // The dot is looked for only after the last colon, so one in a host name is not taken for the
  // screen's: "my.host:0" gives screen 0.
  const char* colon = std::strrchr(display, ':');
  const char* dot = colon ? std::strchr(colon, '.') : nullptr;
  return dot ? std::atoi(dot + 1) : 0;
}

xcb_window_t Root(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Stops at the last screen when the number is too high: with two screens and n = 5, one step
  // leaves rem at 1 and screen 1 is used.
  for (int n = ScreenNumber(); n > 0 && it.rem > 1; --n) xcb_screen_next(&it);
  return it.data ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Reads a property of 32-bit items, at most 1024 of them. A missing property, another type or
// format, or a failed request all give an empty list, so callers cannot tell these apart.
std::vector<std::uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                     xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr),
      &std::free);
  if (!r || r->format != 32 || r->type != type) return {};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
  // The length is in bytes: 16 bytes are 4 items.
  return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

bool ManagerSupports(xcb_connection_t* c, xcb_atom_t what) {
  const xcb_window_t root = Root(c);
  const std::vector<std::uint32_t> check =
      Cardinals(c, root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.empty() || check[0] == XCB_WINDOW_NONE) return false;
  for (std::uint32_t atom : Cardinals(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
    if (atom == what) return true;
  }
  return false;
}

void SelectOn(xcb_connection_t* c, xcb_window_t w, std::uint32_t mask) {
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
  // No reply means that the window no longer exists.
  if (!a) return;
  // The mask is per client: keep what Qt already asked for.
  const std::uint32_t value = a->your_event_mask | mask;
  // Only buffered; the caller flushes.
  if (value != a->your_event_mask) xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &value);
}

std::string TraySelectionName() {
  return "_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber());
}

// The X window that is on screen now. Qt makes a top-level's X window afresh when its
// stays-on-top hint changed since it was made, and the widget's own id then still names the
// window it destroyed.
xcb_window_t Id(QWidget* window) {
  QWindow* native = window->windowHandle();
  return static_cast<xcb_window_t>(native ? native->winId() : window->winId());
}

}  // namespace

bool Running() {
  return Connection() != nullptr;
}

std::uint32_t TrayOwner() {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  Reply<xcb_get_selection_owner_reply_t> r(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, TraySelectionName())),
                                    nullptr),
      &std::free);
  return r ? r->owner : 0;
}

// Reports changes from now on and does not look up a tray that is already running; its owner has
// to be passed to Follow. The callback is called without a check, so it must not be empty.
TrayWatch::TrayWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  // A new tray announces itself with a client message to the root window's structure
  // listeners.
  SelectOn(c, Root(c), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  xcb_flush(c);
  qGuiApp->installNativeEventFilter(this);
}

TrayWatch::~TrayWatch() {
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

// Watches the given owner for its destruction; 0 stops following. Events of an earlier owner may
// still arrive, but the filter compares them with owner_ and passes over them.
void TrayWatch::Follow(std::uint32_t owner) {
  xcb_connection_t* c = Connection();
  if (!c || owner == owner_) return;
  owner_ = owner;
  if (owner) {
    SelectOn(c, owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(c);
  }
}

bool TrayWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client: a client message arrives as 161 and is 33
  // without it.
  switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
      xcb_connection_t* c = Connection();
      // Looked up once, at the first client message, so that later ones cost no round trip.
      static const xcb_atom_t manager = c ? Atom(c, "MANAGER") : xcb_atom_t{XCB_ATOM_NONE};
      static const xcb_atom_t selection =
          c ? Atom(c, TraySelectionName()) : xcb_atom_t{XCB_ATOM_NONE};
      // Managers of other selections announce themselves the same way, so the second word must
      // name this screen's tray. The new owner is not followed until Follow is called.
      if (m->type == manager && m->format == 32 && m->data.data32[1] == selection) changed_(true);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      if (owner_ && d->window == owner_) {
        // Cleared before the callback, which may call Follow with a new owner; clearing afterwards
        // would lose it.
        owner_ = 0;
        changed_(false);
      }
      break;
    }
    default:
      break;
  }
  return false;  // Qt sees every event as before
}

// Asks the manager how wide a frame it will put around the window, in device pixels. Blocks the
// calling thread while it waits; gives zero margins without a manager that supports the request,
// or when no answer comes.
QMargins FrameExtents(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return {};
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  if (!ManagerSupports(c, request)) return {};
  const xcb_window_t id = Id(window);
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = id;
  ask.type = request;
  // The substructure masks on the root are what brings the message to the window manager.
  xcb_send_event(c, 0, Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  // The manager answers by setting the property, normally within a millisecond; a manager
  // that never does costs at most a quarter of a second, once per window.
  for (int tries = 0; tries < 50; ++tries) {
    const std::vector<std::uint32_t> e = Cardinals(c, id, extents, XCB_ATOM_CARDINAL);
    if (e.size() == 4) {
      // The property's order is left, right, top, bottom, but QMargins takes left, top, right,
      // bottom: {4, 5, 24, 6} becomes QMargins(4, 24, 5, 6).
      return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                      static_cast<int>(e[3]));
    }
    ::usleep(5000);
  }
  return {};
}

// Meant for a window not yet mapped: once it is mapped, the manager keeps this property and
// expects changes as messages. The states found are kept, because the write replaces the whole
// list.
void SkipTaskbarAndPager(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  const xcb_window_t id = Id(window);
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  std::vector<std::uint32_t> atoms = Cardinals(c, id, state, XCB_ATOM_ATOM);
  bool changed = false;
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t a = Atom(c, name);
    bool present = false;
    for (std::uint32_t have : atoms) present = present || have == a;
    if (!present) {
      atoms.push_back(a);
      changed = true;
    }
  }
  if (!changed) return;
  // Qt adds its own states to what it finds here when it maps the window.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  xcb_flush(c);
}

// In device pixels, without Qt's scaling; an invalid size when there is no connection or screen.
QSize RootSize() {
  xcb_connection_t* c = Connection();
  if (!c) return {};
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int n = ScreenNumber(); n > 0 && it.rem > 1; --n) xcb_screen_next(&it);
  return it.data ? QSize(it.data->width_in_pixels, it.data->height_in_pixels) : QSize();
}

void MoveClient(QWidget* window, QPoint device) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  // Negative positions survive the cast: -10 becomes 4294967286, whose low 16 bits the server
  // reads as -10 again.
  const std::uint32_t at[] = {static_cast<std::uint32_t>(device.x()),
                              static_cast<std::uint32_t>(device.y())};
  xcb_configure_window(c, Id(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
  xcb_flush(c);
}

void BringBack(QWidget* window) {
  xcb_connection_t* c = Connection();
  // Without a native window there is nothing to bring back, and Id would create one through winId.
  if (!c || !window || !window->windowHandle()) return;
  const xcb_window_t id = Id(window);
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
  // A window that is already mapped, even if covered by others, is left alone.
  if (!a || a->map_state == XCB_MAP_STATE_VIEWABLE) return;
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  if (!ManagerSupports(c, active)) return;
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = id;
  ask.type = active;
  ask.data.data32[0] = 2;  // a direct request of the user's, as a pager's
  ask.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
}

// Recognises the manager by the name on its check window. Any failure on the way counts as false,
// and the name must match exactly, including case.
bool ManagerIgnoresMotifButtons() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const std::vector<std::uint32_t> check =
      Cardinals(c, Root(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.empty() || check[0] == XCB_WINDOW_NONE) return false;
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, check[0], Atom(c, "_NET_WM_NAME"), utf8, 0, 64), nullptr),
      &std::free);
  if (!r || r->format != 8 || r->type != utf8) return false;
  // The value carries no terminating zero, so its length is passed along.
  const std::string name(static_cast<const char*>(xcb_get_property_value(r.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
  return name == "Openbox";
}

// While the grab lasts the server handles no other client's requests, the window manager's
// included, so a wait for the manager's answer, as in FrameExtents, would run to its end in vain.
// Keep the scope short.
ServerGrab::ServerGrab() {
  if (xcb_connection_t* c = Connection()) xcb_grab_server(c);
}

ServerGrab::~ServerGrab() {
  if (xcb_connection_t* c = Connection()) {
    xcb_ungrab_server(c);
    // Without the flush the ungrab could stay in the buffer and the other clients would remain
    // stopped.
    xcb_flush(c);
  }
}

// Puts the toolbar type in front of the types already set: {NORMAL} becomes {TOOLBAR, NORMAL}. A
// second call finds it in front and writes nothing.
void ToolbarType(QWidget* window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  const xcb_window_t id = Id(window);
  const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t toolbar = Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
  std::vector<std::uint32_t> types = Cardinals(c, id, type, XCB_ATOM_ATOM);
  if (!types.empty() && types.front() == toolbar) return;
  // The first type a manager knows counts; Qt's own stay behind it for managers that do not.
  types.insert(types.begin(), toolbar);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(types.size()), types.data());
  xcb_flush(c);
}

}  // namespace vel::qt::x11
