#!/usr/bin/env bash
# The real pointer over the main screen: hover shades, the help line, selection.
source "$(dirname "$0")/../helpers/e2e.sh"

mkdir -p "$plugins/AAX/Glass Tundra Lights.aaxplugin"   # an installed AAX, as far as the screen can tell
start_app

point_at 300 590
rest=$(settled rest) || fail "the resting screen's paint never settled"
point_at 528 147
changes "hovering SELECT ALL shades it" "$rest" 480 120 120 50
select=$(settled hover_select_all) || fail "the hovered SELECT ALL's paint never settled"
check "hovering SELECT ALL keeps what the help line showed" region_same "$rest" "$select" 24 540 552 18

point_at 150 210
see "hovering a missing format lightens its row" 280 200 94,92,92
shows "hovering a row writes the help line" hover_vst3 region_differs "$rest" @ 24 540 552 18
vst3=$(settled hover_vst3) || fail "the hovered row's paint never settled"

point_at 150 282
see "hovering an installed format shows full blue" 280 270 0,148,216
aax=$(settled hover_aax) || fail "the hovered AAX row's paint never settled"
check "an installed format's help line differs from a missing one's" region_differs "$vst3" "$aax" 24 540 552 18

point_at 300 590
see "leaving a button empties the help line" 300 549 17,17,17
see "leaving the row restores its resting shade" 280 200 71,69,69
left=$(settled left) || fail "the screen's paint never settled once the pointer left"

point_at 546 471
see "hovering an extras button deepens its shade" 520 470 131,128,128
check "the help line was not empty before any button was hovered" region_differs "$select" "$left" 24 540 552 18

click_at 528 147
for row in "24 210" "306 210" "24 282"; do
    see "SELECT ALL outlines every row ($row)" $row 211,197,95
done

close_window
check "closing ends the process with status 0" test "$exit_status" = 0
