#!/usr/bin/env bash
# The places on this machine where the program may write: the maker's folder with the
# shared settings file, the window's log folder, the default plug-in folders of the
# machine scope, and the per-user folders of root and of nobody, whom the tests run the
# program as. Tests never
# change them, whatever the code under test does: in a test's private mount namespace
# /opt is an empty tmpfs, and the folders that hold the others are overlays whose
# changes land in a scratch folder and vanish with the namespace. The suite records them
# before it runs and checks at its end that they are as they were (tests/CMakeLists.txt).
#
#   machine_locations.sh run <command...>   runs the command in a private mount namespace
#                                           with all of them hidden
#   machine_locations.sh record <file>      writes down their state
#   machine_locations.sh unchanged <file>   fails, naming what differs, when their state
#                                           is no longer the one written down
#
# Sourced, it gives hide_machine_locations for a script already in a namespace of its own.

machine_locations() {
    local user home
    echo "/opt/Tovin Drift"
    echo /var/log/tovin-drift
    printf '%s\n' /usr/lib/vst3 /usr/lib/clap /usr/lib/aax
    for user in root nobody; do
        home=$(getent passwd "$user" | cut -d: -f6) || continue
        printf '%s\n' "$home/.vst3" "$home/.clap" "$home/.config/Tovin Drift" "$home/.local/state/Tovin Drift"
    done
}

# The folders whose overlays hold the locations (a home that does not exist is left:
# only root could make it, in / itself).
overlaid_folders() {
    local user home
    printf '%s\n' /var/log /usr/lib
    for user in root nobody; do
        home=$(getent passwd "$user" | cut -d: -f6) || continue
        [ -d "$home" ] && echo "$home"
    done
}

# Hides every location in the current mount namespace, which must be private; the
# overlays keep their changes in a new folder below $1.
hide_machine_locations() {
    local changes folder n=0
    changes=$(mktemp -d "$1/hidden.XXXXXX")
    mount -t tmpfs tmpfs /opt
    while read -r folder; do
        n=$((n + 1))
        mkdir "$changes/$n" "$changes/$n.work"
        mount -t overlay overlay -o "lowerdir=$folder,upperdir=$changes/$n,workdir=$changes/$n.work" "$folder"
    done < <(overlaid_folders)
}

machine_state() {
    local location
    while read -r location; do
        if [ -e "$location" ] || [ -L "$location" ]; then
            find "$location" -printf '%p %y %U:%G %m %s %T@ %C@\n' | sort
        else
            echo "$location missing"
        fi
    done < <(machine_locations)
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
        run)
            shift
            changes=$(mktemp -d /tmp/plugin-manager-hidden.XXXXXX)
            status=0
            unshare --mount --propagation private bash -c '
                set -e
                source "$1"
                hide_machine_locations "$2"
                shift 2
                exec "$@"' _ "$0" "$changes" "$@" || status=$?
            rm -rf "$changes"
            exit "$status"
            ;;
        record)
            machine_state >"$2"
            ;;
        unchanged)
            if ! diff -u "$2" <(machine_state); then
                echo "FAILED: the tests changed the machine's real folders above (- before, + now)" >&2
                exit 1
            fi
            echo "ok: $(machine_locations | tr '\n' ' ')are as they were"
            ;;
        *)
            echo "usage: $0 run <command...> | record <file> | unchanged <file>" >&2
            exit 2
            ;;
    esac
fi
