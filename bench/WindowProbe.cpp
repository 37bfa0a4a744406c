#include "WindowProbe.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace {

uint32_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

double SecondsSince(TWindowProbe::Clock::time_point start) {
    return std::chrono::duration<double>(TWindowProbe::Clock::now() - start).count();
}

} // namespace

TWindowProbe::TWindowProbe(uint32_t window) : window_(window) {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screen);
    root_ = screen.data->root;
    protocols_ = Atom(connection_, "WM_PROTOCOLS");
    ping_ = Atom(connection_, "_NET_WM_PING");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present) return;
    std::free(
        xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    damage_ = xcb_generate_id(connection_);
    xcb_damage_create(connection_, damage_, window_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // The window answers a ping by sending it to the root window, to those watching the root's own
    // structure (and to the window manager, where there is one).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    Sync();
    valid_ = !xcb_connection_has_error(connection_);
}

TWindowProbe::~TWindowProbe() {
    Stop();
    xcb_disconnect(connection_);
}

void TWindowProbe::Start(std::chrono::milliseconds gap) {
    stop_ = false;
    answers_.clear();
    prober_ = std::thread([this, gap] { Probe(gap); });
}

std::vector<TWindowProbe::TAnswer> TWindowProbe::Stop() {
    stop_ = true;
    if (prober_.joinable()) prober_.join();
    return answers_;
}

void TWindowProbe::Probe(std::chrono::milliseconds gap) {
    for (bool ping = true; !stop_; ping = !ping) {
        answers_.push_back(ping ? Ping() : Expose());
        std::this_thread::sleep_for(gap);
    }
}

TWindowProbe::TAnswer TWindowProbe::Ping() {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = protocols_;
    message.data.data32[0] = ping_;
    message.data.data32[1] = ++serial_; // stands for the timestamp, and tells the answers apart
    message.data.data32[2] = window_;
    const Clock::time_point sentAt = Clock::now();
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    const uint32_t serial = serial_;
    return AwaitAnswer(TKind::Ping, sentAt, [&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return answer->data.data32[0] == ping_ && answer->data.data32[1] == serial;
    });
}

/// The clear asks the window to paint itself again; the damage it may make at once (a window with a
/// background of its own) is taken away before the answer is awaited.
TWindowProbe::TAnswer TWindowProbe::Expose() {
    const Clock::time_point sentAt = Clock::now();
    xcb_clear_area(connection_, 1, window_, 0, 0, 0, 0);
    xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
    Sync();
    return AwaitAnswer(TKind::Expose, sentAt, [&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != damageEvent_) return false;
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(connection_);
        return true;
    });
}

/// A round trip: every request sent before has been carried out, and the events it caused have been
/// read (and dropped) by the time it returns.
void TWindowProbe::Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_))
        std::free(event);
}

template <typename Matches>
TWindowProbe::TAnswer TWindowProbe::AwaitAnswer(TKind kind, Clock::time_point sentAt, Matches matches) {
    while (SecondsSince(sentAt) < kGiveUp) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool answer = matches(event);
            std::free(event);
            if (answer) return {kind, sentAt, SecondsSince(sentAt), true};
        }
        pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&ready, 1, 10);
    }
    return {kind, sentAt, kGiveUp, false};
}
