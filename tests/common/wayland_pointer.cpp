// wayland-pointer: a pointer for a headless wlroots compositor, as a member's mouse would be.
//
// A headless compositor has no input device, so its seat offers its clients no pointer at all.
// This program makes one through the compositor's virtual-pointer protocol
// (zwlr_virtual_pointer_manager_v1), keeps it while it runs, and moves and presses it as told on
// standard input, one command a line:
//
//   move X Y        the pointer to X, Y of the output (WIDTH × HEIGHT from the command line)
//   press BUTTON    BUTTON: left, right or middle
//   release BUTTON
//
// It answers each command with "ok" once the compositor has taken it, or "error" for a line it
// does not understand, and says "ready" once the pointer exists. It ends at the end of its input.
//
//   wayland-pointer WIDTH HEIGHT

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The protocol's interfaces, declared here as wayland-scanner would generate them; only the
// requests this program sends need their signatures right, and those keep their order.
extern const wl_interface kVirtualPointer;

const wl_interface* kNoTypes[8] = {};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};

const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManager = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr,
};

const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {
    "zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr,
};

enum PointerRequest : std::uint32_t { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4, DESTROY = 8 };

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, kManager.name) == 0 && !globals->manager)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

std::uint32_t now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<std::uint32_t>(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

// Linux's input codes of the buttons (BTN_LEFT, BTN_RIGHT, BTN_MIDDLE); 0 for another name.
std::uint32_t buttonCode(const std::string& name) {
    if (name == "left")
        return 0x110;
    if (name == "right")
        return 0x111;
    if (name == "middle")
        return 0x112;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland-pointer WIDTH HEIGHT\n");
        return 2;
    }
    const long width = std::strtol(argv[1], nullptr, 10);
    const long height = std::strtol(argv[2], nullptr, 10);
    wl_display* display = wl_display_connect(nullptr);
    if (!display || width <= 0 || height <= 0) {
        std::fprintf(stderr, "wayland-pointer: no Wayland display to connect to\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "wayland-pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    auto* pointer =
        wl_proxy_marshal_constructor(globals.manager, 0, &kVirtualPointer, globals.seat, nullptr);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        bool understood = false;
        if (command == "move") {
            long x = -1;
            long y = -1;
            words >> x >> y;
            if (x >= 0 && y >= 0 && x < width && y < height) {
                wl_proxy_marshal(pointer, MOTION_ABSOLUTE, now(), std::uint32_t(x),
                                 std::uint32_t(y), std::uint32_t(width), std::uint32_t(height));
                understood = true;
            }
        } else if (command == "press" || command == "release") {
            std::string name;
            words >> name;
            if (const std::uint32_t code = buttonCode(name)) {
                wl_proxy_marshal(pointer, BUTTON, now(), code,
                                 std::uint32_t(command == "press" ? 1 : 0));
                understood = true;
            }
        }
        if (understood) {
            wl_proxy_marshal(pointer, FRAME);
            if (wl_display_roundtrip(display) < 0) {
                std::cout << "error" << std::endl;
                return 1;
            }
        }
        std::cout << (understood ? "ok" : "error") << std::endl;
    }
    wl_proxy_marshal(pointer, DESTROY);
    wl_proxy_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
