#!/usr/bin/env bash
# Under Wine, machine-wide: the three rows selected and INSTALL clicked put the three items
# into the Windows plug-in folders, and the rows then read INSTALLED, AAX with its version;
# Shift-click removes them.
source "$(dirname "$0")/../helpers/wine.sh"

start_app
wait_idle || fail "the program did not settle after its start: $(describe_app)"
before=$(screenshot before_install)
click_at 150 210   # VST3 row
click_at 440 210   # CLAP row
click_at 150 282   # AAX row
see "a clicked row gets the yellow outline" 24 282 211,197,95
click_at 546 471   # INSTALL
see "the notice box shows over the screen" 350 350 0,0,0
check "the VST3 bundle is in the Windows VST3 folder" \
    eventually test -f "$common_files/VST3/Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "the CLAP module is in the Windows CLAP folder" test -f "$common_files/CLAP/Glass Tundra Lights.clap"
check "the AAX bundle is in Avid's folder" test -d "$common_files/Avid/Audio/Plug-Ins/Glass Tundra Lights.aaxplugin"
check "no staging folder is left" \
    test -z "$(find "$common_files/VST3" "$common_files/CLAP" "$common_files/Avid/Audio/Plug-Ins" -mindepth 1 -maxdepth 1 -name '.*')"
sleep 3
see "the installed rows turn blue" 560 200 2,135,196
see "the AAX row too" 560 272 2,135,196
installed=$(screenshot installed)
check "the rows' states and AAX's version line changed" region_differs "$before" "$installed" 470 180 120 120

click_at 150 210
click_at 440 210
click_at 150 282
point_at 546 471
xdotool keydown shift
sleep 0.4
xdotool click 1
sleep 0.4
xdotool keyup shift
see "the uninstall notice shows" 350 350 0,0,0
check "Shift-click removed the three items" eventually test ! -e "$common_files/VST3/Glass Tundra Lights.vst3" \
    -a ! -e "$common_files/CLAP/Glass Tundra Lights.clap" -a ! -e "$common_files/Avid/Audio/Plug-Ins/Glass Tundra Lights.aaxplugin"

close_window
check "closing ends the process with status 0" test "$exit_status" = 0
