#!/usr/bin/env bash
# Per user under Wine: started without elevation, as a user's double click starts it on
# Windows, the program asks whom the install is for; JUST ME, clicked, opens the main screen
# on the account's own folders, where AAX has none, and INSTALL puts VST3 and CLAP there.
#   user_scope.sh TD_INSTALLER_EXE WINE_STEPS_EXE
source "$(dirname "$0")/../helpers/wine.sh"
steps=$2
make_prefix
user_common="$drive_c/users/$(id -un)/AppData/Local/Programs/Common"

xdotool mousemove 0 0
"$wine" "$steps" not-elevated "$("$wine" winepath -w "$app")" >"$scratch/app.log" 2>&1 &
app_pid=$!
choose "$just_me"
check "JUST ME on the choice page opens the main screen" window_of_size 600x600
wait_idle || true
screenshot per_user_screen >/dev/null

click_at 150 282   # the AAX row, which has no folder here: it cannot be selected
click_at 150 210   # VST3 row
click_at 440 210   # CLAP row
click_at 546 471   # INSTALL
see "the notice box shows over the screen" 350 350 0,0,0
check "the VST3 bundle lands in the account's own folder" \
    eventually test -f "$user_common/VST3/Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "the CLAP module too" test -f "$user_common/CLAP/Glass Tundra Lights.clap"
check "no staging folder is left" test -z "$(find "$user_common/VST3" "$user_common/CLAP" -mindepth 1 -maxdepth 1 -name '.*')"
check "AAX was never selected, and nothing machine-wide was made" \
    test ! -e "$common_files/Avid" -a ! -e "$common_files/VST3/Glass Tundra Lights.vst3"
check "the account's own settings file names the per-user folders" \
    grep -q 'VST3_Path="C:\\users\\[^"]*\\AppData\\Local\\Programs\\Common\\VST3"' \
    "$drive_c/users/$(id -un)/AppData/Roaming/Tovin Drift/PluginManagerSettings.txt"
sleep 3
see "the installed rows turn blue" 560 200 2,135,196

close_window
check "closing ends the program with status 0" test "$exit_status" = 0
