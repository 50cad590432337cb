#!/usr/bin/env bash
# Selecting formats and clicking INSTALL puts them on disk and the rows read INSTALLED, AAX
# with its version; Shift-click removes what is selected. The same flow runs under Wine
# with the Windows steps (E2E_STEPS=wine.sh), into the Windows plug-in folders.
source "$(dirname "$0")/../helpers/${E2E_STEPS:-e2e.sh}"

vst3_module="$vst3_folder/Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
clap_module="$clap_folder/Glass Tundra Lights.clap"
aax_bundle="$aax_folder/Glass Tundra Lights.aaxplugin"

# Where the dark words of a row's status line end (the line's left and top given), in a
# screenshot.
status_end() {
    convert "$1" -crop "196x16+$2+$3" +repage -colorspace gray -threshold 25% -negate -trim \
        -format '%[fx:page.x+w]' info:
}
# The AAX row's status line runs on past the VST3 row's INSTALLED by the width of a version.
aax_reads_version() {
    local vst3 aax
    vst3=$(status_end "$1" 93 214) && aax=$(status_end "$1" 93 286) || return 1
    [ "$((aax - vst3))" -ge 40 ] || { echo "  the AAX row's status ends at x $aax, the VST3 row's at $vst3" >&2; return 1; }
}

start_app

click_at 150 210   # VST3 row
click_at 440 210   # CLAP row
see "a clicked row gets the yellow outline" 24 210 211,197,95

watch_window notice
click_at 546 471   # INSTALL
saw "the notice box shows over the screen" "${notice_box[@]}"
check "the VST3 bundle is on disk" within test -f "$vst3_module"
check "the CLAP module is on disk" within test -f "$clap_module"
check "AAX was not selected and stays away" test ! -e "$aax_bundle"
see "the installed rows turn blue" 560 200 2,135,196
cp "$shot" "$shots/installed.png"

click_at 150 282   # the AAX row, through the fading notice
see "a click during the fade reaches the row under it" 24 282 211,197,95

see "the notice is gone after the fade" 350 350 17,17,17

click_at 546 471   # INSTALL, for AAX
check "the AAX bundle is on disk" within test -f "$aax_bundle/Contents/x64/Glass Tundra Lights.aaxplugin"
see "the AAX row turns blue" 280 300 2,135,196
point_at 300 590
shows "the rows read INSTALLED, AAX with its version" all_installed aax_reads_version @

click_at 150 210
click_at 440 210
point_at 546 471
plain=$(settled shift_not_held) || fail "the hovered INSTALL button's paint never settled"
xdotool keydown shift
changes "holding Shift turns the caption into UNINSTALL" "$plain" 506 505 80 18
watch_window uninstall_notice
xdotool click 1
xdotool keyup shift
saw "the uninstall notice shows" "${notice_box[@]}"
check "Shift-click removed the VST3 bundle" within test ! -e "$vst3_folder/Glass Tundra Lights.vst3"
check "Shift-click removed the CLAP module" within test ! -e "$clap_module"
check "AAX, not selected, stays" test -d "$aax_bundle"
check "the format folders stay" test -d "$vst3_folder" -a -d "$clap_folder"

close_window
check "closing ends the process with status 0" test "$exit_status" = 0
