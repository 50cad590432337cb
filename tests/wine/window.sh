#!/usr/bin/env bash
# The Windows program's first start under Wine: the shared settings file with the three
# Windows default folders, the window open and drawn as the Linux reference draws the
# main screen, and a leftover script.sh of older installers removed at close.
source "$(dirname "$0")/../helpers/wine.sh"

make_prefix
temp="$drive_c/users/$(id -un)/Temp"
mkdir -p "$temp"
echo "#!/bin/sh" >"$temp/script.sh"

start_app
settings_written() { grep -q 'AAX_Path' "$settings_file" 2>/dev/null; }
check "the first start writes the shared settings file" eventually settings_written
for folder in 'VST3_Path="C:\Program Files\Common Files\VST3"' 'CLAP_Path="C:\Program Files\Common Files\CLAP"' \
              'AAX_Path="C:\Program Files\Common Files\Avid\Audio\Plug-Ins"'; do
    check "the settings name the Windows default folder: $folder" grep -qF "$folder" "$settings_file"
done

# The main screen as the Linux reference draws it, 600 by 600: layout, texts, typeface and
# colours. Glyph edges may round differently: at most 1 % of the pixels may differ by more
# than a tenth of the range.
reference="$(dirname "$0")/../reference/main_screen_600.png"
matches_reference() {
    local shot differing
    size_is 600x600 || return 1
    shot=$(screenshot main_screen)
    differing=$(compare -metric AE -fuzz 10% "$reference" "$shot" null: 2>&1) || true
    [ "${differing%%.*}" -le 3600 ] 2>/dev/null && return 0
    echo "  $differing pixels differ from the reference" >&2
    return 1
}
point_at 300 20
check "the main screen matches the Linux reference image" eventually matches_reference

# The content stays square at the sizes the window manager gives it: a size asked of it
# (as a script or a tiling layout asks) and a drag on the frame's lower right corner.
square_other_than() {
    local size
    size=$(window_size)
    [ "${size%x*}" = "${size#*x}" ] && [ "$size" != "$1" ] && return 0
    echo "  the content area is $size" >&2
    return 1
}
square_after_settling() {
    local size
    size=$(window_size)
    wait_idle || fail "the program did not settle after the resize: $(describe_app)"
    size_is "$size"
}
xdotool windowsize "$window" 700 650
check "a size the window manager is asked for comes out square" within square_other_than 600x600
check "and stays so once the program has settled" square_after_settling
before=$(window_size)

# The frame's lower right corner, where openbox's resize grip is.
frame=$(xwininfo -id "$window" -tree | awk '/Parent window id/ { print $4 }')
eval "$(xwininfo -id "$frame" | awk '/Absolute upper-left X/ { print "left=" $4 } /Absolute upper-left Y/ { print "top=" $4 }
    /Width:/ { print "width=" $2 } /Height:/ { print "height=" $2 }')"
xdotool mousemove $((left + width - 2)) $((top + height - 2))
sleep 0.3
xdotool mousedown 1
for _ in $(seq 8); do xdotool mousemove_relative -- -12 -4; sleep 0.1; done
xdotool mouseup 1
check "a drag on the frame's corner leaves the content square" within square_other_than "$before"
check "and it stays so once the program has settled" square_after_settling

close_window
check "closing the window ends the process with status 0" test "$exit_status" = 0
check "closing removes a leftover script.sh from the user's temporary folder" test ! -e "$temp/script.sh"
