#!/usr/bin/env bash
# A failed install says why in the help line once the notice has faded, and every pass
# leaves its lines in the window's log.
source "$(dirname "$0")/../helpers/e2e.sh"

font="$(cd "$(dirname "$0")/../.." && pwd)/.cache/fonts/SourceSansPro-Regular.ttf"
reason="VST3: not an absolute path: v"

cat >"$scratch/settings.txt" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Plugin_Manager_Settings VST3_Path="v" CLAP_Path="$plugins/CLAP" AAX_Path="$plugins/AAX"/>
XML
start_app

# The width of the inked part of an image's band (rows y to y+h), where text brighter than
# the background lies.
ink_width() {
    convert "$1" -crop "${4}x${3}+${5:-0}+$2" -colorspace gray -threshold 12% -trim -format '%w' info: 2>/dev/null
}

click_at 150 210   # VST3 row
click_at 440 210   # CLAP row
watch_window notice
click_at 546 471   # INSTALL
saw "the notice shows over the screen" "${notice_box[@]}"
see "the notice is gone after the fade" 350 350 17,17,17
check "the CLAP module was installed beside the failure" within test -f "$plugins/CLAP/Glass Tundra Lights.clap"

# The help line (content rows 540 to 558, 552 px wide from x 24), read against the
# expected text drawn in the same face at the same height: JUCE's 18 px font height is
# its ascent plus descent, 1.257 em for this face.
convert -background '#111111' -fill '#5d5b5b' -font "$font" -pointsize 14.32 label:"$reason" "$shots/failure_expected.png"
expected=$(ink_width "$shots/failure_expected.png" 0 30 600)
help_line_as_wide_as() {
    local shown
    shown=$(ink_width "$1" 540 18 552 24)
    echo "  the help line holds $shown px of text, $2 expected" >&2
    python3 -c "import sys; sys.exit(0 if abs(${shown:-0} - $2) <= 6 else 1)"
}
shows "the help line shows the failed format's reason ($expected px of text)" failure_help_line \
    help_line_as_wide_as @ "$expected"

point_at 150 282   # onto the AAX row
changes "the help line explains a button again once the pointer reaches one" "$shot" 24 540 552 18

log="$scratch/log/plugin-manager.log"
check "the pass left its lines in the window's log" within grep -q " install VST3 (no folder) failed: not an absolute path: v$" "$log"
check "both formats of the pass are in the log" within grep -q " install CLAP .*Glass Tundra Lights.clap ok$" "$log"

close_window
check "closing ends the process with status 0" test "$exit_status" = 0
