# Shared steps of the command-line tests: the program run as a deployment script runs
# it, without a display, in a private mount namespace with an empty /opt (the
# machine-wide settings folder) holding the settings file of e2e.sh, and every other
# place on the machine the program may write hidden (see machine_locations.sh). Sourced
# at the top of a test script, which it starts again inside the namespace.
if [ -z "${IN_PRIVATE_NAMESPACE:-}" ]; then
    exec env -u DISPLAY IN_PRIVATE_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"
unset DISPLAY

hide_machine_locations "$scratch"
mkdir -p "/opt/Tovin Drift"
write_settings
cp "$scratch/settings.txt" "/opt/Tovin Drift/PluginManagerSettings.txt"
chmod 755 "$scratch"

# Runs the program; its output lands in $out and $err, its exit status in $status.
run() {
    status=0
    "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(cat "$scratch/out") err=$(cat "$scratch/err")
}
exits() { [ "$status" = "$1" ] || { echo "  exit status $status, expected $1; out: $out; err: $err" >&2; return 1; }; }
says() { grep -q -- "$2" <<<"$1" || { echo "  \"$2\" not in: $1" >&2; return 1; }; }

# Holds a pass's lock file as another pass would, until release_lock, and returns once it
# is held: hold_lock FILE [a command that runs what follows as another user]. The holder
# is the lock's process itself ($holder), which a test ends.
hold_lock() {
    local file=$1
    shift
    "$@" flock --no-fork "$file" sleep 600 & holder=$!
    within lock_held "$file" || fail "the lock $file was never taken"
}
lock_held() { [ -e "$1" ] && ! flock -n "$1" true; }
release_lock() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null || true; }
