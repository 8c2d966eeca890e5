# Sourced by scripts that drive the agent on a desktop of their own: a private X display with
# the openbox window manager and the trayer tray host, folders of its own for everything the
# programs write, and the places of the login window's controls.

# Gives this shell fresh HOME and XDG folders below $1, so nothing touches the member's own.
desktop_use_folders() {
    local base=$1
    export HOME=$base/home XDG_CONFIG_HOME=$base/home/.config XDG_DATA_HOME=$base/home/.local/share
    export XDG_STATE_HOME=$base/home/.local/state XDG_CACHE_HOME=$base/home/.cache
    export XDG_RUNTIME_DIR=$base/run TMPDIR=$base/tmp
    mkdir -p -m 0700 "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
    unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY
}

desktop_pids=()

# Xvfb on a free display of the given size, openbox, and trayer along the bottom edge.
desktop_start() {
    local size=$1 number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
    desktop_pids+=($!)
    for _ in $(seq 100); do [[ -s $number_file ]] && break; sleep 0.1; done
    export DISPLAY=:$(head -n 1 "$number_file")
    rm -f "$number_file"
    [[ $DISPLAY != : ]] || { echo "desktop: Xvfb did not start" >&2; return 1; }
    export QT_QPA_PLATFORM=xcb
    openbox --sm-disable >/dev/null 2>&1 &
    desktop_pids+=($!)
    trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
        --SetPartialStrut true --transparent false >/dev/null 2>&1 &
    desktop_pids+=($!)
    for _ in $(seq 150); do xdotool search --classname trayer >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "desktop: trayer did not start" >&2
    return 1
}

desktop_stop() {
    local pid
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    desktop_pids=()
}

# Waits up to $2 seconds (default 30) until a shown window is titled exactly $1; prints its id.
desktop_wait_for_window() {
    local name=$1 seconds=${2:-30} window
    for _ in $(seq $((seconds * 10))); do
        window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1) || true
        [[ -n $window ]] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

desktop_window_shown() {
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Clicks a point of the login window's client area (inside its 1-pixel side and 36-pixel
# caption), given in pixels at the window's 7 × 13 dialog base units.
login_click() {
    local window=$1 x=$2 y=$3 X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + 1 + x)) $((Y + 36 + y)) click 1 mousemove 2 2
}
login_button=(289 282)
login_mobile_box=(289 153)

# The centre of the tray host's one icon, "X Y": trayer's largest window, as wide as its icons.
tray_icon_centre() {
    local X Y WIDTH HEIGHT SCREEN WINDOW window centre= area=0
    for window in $(xdotool search --class trayer); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if ((WIDTH * HEIGHT > area)); then
            area=$((WIDTH * HEIGHT))
            centre="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
        fi
    done
    echo "$centre"
}

# Waits up to $2 seconds until the file $1 has a line containing $3.
wait_for_line() {
    local file=$1 seconds=$2 text=$3
    for _ in $(seq $((seconds * 10))); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
