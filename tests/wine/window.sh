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

# The main screen as the Linux reference draws it: layout, texts, typeface and colours. Under
# Wine with openbox the content area comes out one caption height short of 600 by 600, so
# what is shown is compared with the reference's same part. Glyph edges may round
# differently: at most 1 % of the pixels may differ by more than a tenth of the range.
reference="$(dirname "$0")/../reference/main_screen_600.png"
matches_reference() {
    local shot size differing
    size=$(window_size)
    [ "${size%x*}" = 600 ] && [ "${size#*x}" -ge 560 ] || { echo "  the content area is $size" >&2; return 1; }
    shot=$(screenshot main_screen)
    convert "$reference" -crop "$size+0+0" +repage "$scratch/reference.png"
    differing=$(compare -metric AE -fuzz 10% "$scratch/reference.png" "$shot" null: 2>&1) || true
    [ "${differing%%.*}" -le 3600 ] 2>/dev/null && return 0
    echo "  $differing pixels differ from the reference" >&2
    return 1
}
point_at 300 20
check "the main screen matches the Linux reference image" eventually matches_reference

close_window
check "closing the window ends the process with status 0" test "$exit_status" = 0
check "closing removes a leftover script.sh from the user's temporary folder" test ! -e "$temp/script.sh"
