#pragma once

#include <QString>
#include <map>
#include <vector>

struct xcb_connection_t;

namespace testenv {

// Watches an X display for windows being mapped on its screen: a connection of its own that
// listens to the root window's substructure, so every top-level window (managed or not, the
// window manager's frames included) that becomes mapped shows here. Listening begins before
// the constructor returns.
class MapWatch {
public:
    explicit MapWatch(const QString& display);
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool ready() const { return m_ready; }
    // The windows mapped since the start or the last forget(), in order; a client's window
    // whose frame the window manager maps shows as the client's window too.
    std::vector<unsigned> mapped();
    bool wasMapped(unsigned window) { return contains(mapped(), window); }
    void forget();

private:
    static bool contains(const std::vector<unsigned>& windows, unsigned window);
    void read();

    xcb_connection_t* m_connection = nullptr;
    bool m_ready = false;
    std::vector<unsigned> m_mapped;
    std::map<unsigned, unsigned> m_framed;  // frame to client
};

}  // namespace testenv
