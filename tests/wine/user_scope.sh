#!/usr/bin/env bash
# Started without elevation, as a double click starts it on Windows, the program first asks
# for whom to install. JUST ME opens the main screen on the account's own folders: VST3 and
# CLAP go into its per-user folders, and AAX, which has none there, is unavailable.
#   user_scope.sh TD_INSTALLER_EXE WINE_STEPS_EXE
source "$(dirname "$0")/../helpers/wine.sh"
steps=$2
user_common="$drive_c/users/$(id -un)/AppData/Local/Programs/Common"

make_prefix
xdotool mousemove 0 0   # away from where the window will open
"$wine" "$steps" not-elevated "$("$wine" winepath -w "$app")" >"$scratch/app.log" 2>&1 &
app_pid=$!
choose "$just_me"
check "JUST ME opens the main screen" window_of_size 600x600
settled per_user_screen >/dev/null || fail "the per-user screen's paint never settled"
see "the AAX row is shaded as unavailable" 280 300 39,39,39

click_at 150 282   # the AAX row
click_at 150 210   # VST3 row
click_at 440 210   # CLAP row
watch_window notice
click_at 546 471   # INSTALL
saw "the notice box shows over the screen" "${notice_box[@]}"
check "the VST3 bundle lands in the account's own VST3 folder" \
    within test -f "$user_common/VST3/Glass Tundra Lights.vst3/Contents/x86_64-win/Glass Tundra Lights.vst3"
check "the CLAP module lands in the account's own CLAP folder" within test -f "$user_common/CLAP/Glass Tundra Lights.clap"
see "the installed rows turn blue" 560 200 2,135,196
check "AAX, unavailable, was not installed anywhere" test -z "$(find "$drive_c" -name '*.aaxplugin')"
check "nothing went into the machine's plug-in folders" test ! -e "$vst3_folder" -a ! -e "$clap_folder"

close_window
check "closing ends the program with status 0" test "$exit_status" = 0
