#!/usr/bin/env bash
# The Ansible role of deploy/ansible against three hosts, each a root of its own: a chroot
# over the machine's /usr and /etc (read-only) with its own /opt, plug-in folders, homes
# and account database, reached with Ansible's chroot connection. The role copies the
# program there itself. Everything lives on a tmpfs in a private mount namespace and goes
# with it.
if [ -z "${IN_PRIVATE_NAMESPACE:-}" ]; then
    exec env IN_PRIVATE_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi
set -euo pipefail

app=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
playbook="$here/../../deploy/ansible/playbook.yml"
fail() { echo "FAILED: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; echo "ok: $what"; }
fails() { ! "$@" >/dev/null 2>&1; }
command -v ansible-playbook >/dev/null || fail "ansible-playbook is not installed (tools/install-deps.sh installs it)"

machine_before=$(ls -lA /opt /srv)
work=$(mktemp -d /tmp/plugin-manager-deploy.XXXXXX)
trap 'cd /; umount -R "$work" 2>/dev/null; rmdir "$work"' EXIT
mount -t tmpfs tmpfs "$work"
hosts=(host1 host2 host3)
uid=42200
while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done

for host in "${hosts[@]}"; do
    root="$work/$host"
    mkdir -p "$root"/{usr,etc,dev,proc,tmp,var/tmp,root,run,srv/plugins,srv/bin,var/log,home/musician,"opt/Tovin Drift"}
    for shared in usr etc; do
        mount --bind "/$shared" "$root/$shared"
        mount -o remount,bind,ro "$root/$shared"
    done
    for link in bin lib lib64 sbin; do
        [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$root/$link"
    done
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    chmod 1777 "$root/tmp" "$root/var/tmp"
    # The host's own account database: the machine's, and a musician of its own.
    for database in passwd group shadow; do
        cp -p "/etc/$database" "$work/$host.$database"
        mount --bind "$work/$host.$database" "$root/etc/$database"
    done
    echo "musician:x:$uid:$uid::/home/musician:/bin/sh" >>"$work/$host.passwd"
    echo "musician:x:$uid:" >>"$work/$host.group"
    echo "musician:!:19000:0:99999:7:::" >>"$work/$host.shadow"
    chown "$uid:$uid" "$root/home/musician" && chmod 700 "$root/home/musician"
    echo "<Plugin_Manager_Settings VST3_Path=\"/srv/plugins/VST3\" CLAP_Path=\"/srv/plugins/CLAP\" AAX_Path=\"/srv/plugins/AAX\"/>" \
        >"$root/opt/Tovin Drift/PluginManagerSettings.txt"
done

{
    echo "[studio]"
    for host in "${hosts[@]}"; do echo "$host ansible_host=$work/$host"; done
    echo "[studio:vars]"
    echo "ansible_connection=community.general.chroot"
    echo "ansible_python_interpreter=/usr/bin/python3"
    echo "ansible_become_method=su"
} >"$work/inventory"

# Ansible keeps its own files below the scratch folder, never in root's home. The chroot
# connection hands the controller's environment to the host: a per-user pass must not take
# root's XDG_CONFIG_HOME along into the account's run.
export HOME="$work/home" ANSIBLE_LOCAL_TEMP="$work/ansible-tmp" ANSIBLE_REMOTE_TEMP=/tmp/.ansible
export ANSIBLE_NOCOLOR=1 ANSIBLE_PIPELINING=1 ANSIBLE_HOST_KEY_CHECKING=False ANSIBLE_RETRY_FILES_ENABLED=False
export XDG_CONFIG_HOME=/root/.config
mkdir -p "$HOME"

# Runs the playbook; its output lands in $out, its exit status in $status.
play() {
    status=0
    out=$(timeout 120 ansible-playbook -i "$work/inventory" "$playbook" \
        -e plugin_manager_source="$app" -e plugin_manager_program=/srv/bin/td_installer \
        -e plugin_manager_formats=all "$@" 2>&1) || status=$?
}
# The recap's figure for one host: recap host changed
recap() { sed -n "s/^$1 *: .*$2=\([0-9]*\).*/\1/p" <<<"$out"; }
recaps() { local host; for host in "${hosts[@]}"; do printf '%s ' "$(recap "$host" "$1")"; done; }
hosts_are() {
    [ "$(recaps "$1")" = "$2 " ] || { echo "  $1 per host: $(recaps "$1"), not $2; $out" >&2; return 1; }
}
# How one task ended on each host: ok, changed, failed, skipping, or none.
task_is() {
    local task=$1 expected=$2 host got=""
    for host in "${hosts[@]}"; do
        got+="$(awk -v task="TASK [plugin_manager : $task]" -v host="[$host]" '
            index($0, "TASK [") == 1 { inside = index($0, task) == 1 }
            inside && index($0, host) { sub(/:.*/, ""); print; found = 1; exit }
            END { if (!found) print "none" }' <<<"$out" | sed 's/fatal/failed/') "
    done
    [ "$got" = "$expected " ] || { echo "  $task per host: $got, not $expected; $out" >&2; return 1; }
}
module() { echo "$work/$1/srv/plugins/CLAP/Glass Tundra Lights.clap"; }
log() { echo "$work/$1/var/log/tovin-drift-install.log"; }
hosts_untouched() {
    local host
    for host in "${hosts[@]}"; do
        [ ! -e "$work/$host/srv/bin/td_installer" ] && [ -z "$(ls -A "$work/$host/srv/plugins")" ] || return 1
    done
}

play -e plugin_manager_state=installed -e plugin_manager_formats=vst3,midi -e plugin_manager_scope=everyone
check "a state that is neither present nor absent fails the run" test "$status" = 2
check "on every host" hosts_are failed "1 1 1"
check "naming the variable and the values it takes" \
    grep -q "plugin_manager_state must be one of: present, absent, got: installed" <<<"$out"
check "and so do a scope" grep -q "plugin_manager_scope must be one of: machine, user, got: everyone" <<<"$out"
check "and a format it does not know" \
    grep -q "plugin_manager_formats must be one or more of: vst3, clap, aax, all. Got no match for: midi" <<<"$out"
check "before anything ran" hosts_untouched

# host1 stays fresh, host3 is installed and intact, host2 installed and then damaged.
play --limit host2,host3
check "the program is copied to the hosts named" task_is "td_installer on the host" "none changed changed"
check "root's, 0755" test "$(stat -c '%U %a' "$work/host2/srv/bin/td_installer")" = "root 755"
check "and installs there" test -f "$(module host2)" -a -f "$(module host3)"
printf 'X' | dd of="$(module host2)" bs=1 seek=4096 conv=notrunc 2>/dev/null
logged=$(cat "$(log host2)")

play --check --diff
check "a check run succeeds" test "$status" = 0
predicted=$(recaps changed)
check "it predicts a copy and an install on the fresh host, a repair on the damaged one, nothing on the intact one" \
    hosts_are changed "2 1 0"
check "diff shows what each format is on the fresh host" grep -q "^-VST3: not installed  (/srv/plugins/VST3/Glass Tundra Lights.vst3)" <<<"$out"
check "what is modified on the damaged one" grep -q "^-CLAP: modified  (/srv/plugins/CLAP/Glass Tundra Lights.clap)" <<<"$out"
check "and what the run would leave" grep -q "^+AAX: intact, Glass Tundra Lights 1.0.12  (/srv/plugins/AAX/Glass Tundra Lights.aaxplugin)" <<<"$out"
check "the check wrote no program, item or log" \
    test ! -e "$work/host1/srv/bin/td_installer" -a ! -e "$(module host1)" -a ! -e "$(log host1)" -a "$(cat "$(log host2)")" = "$logged"
check "and left the damaged module as it was" fails chroot "$work/host2" /srv/bin/td_installer --verify clap
check "nor any temporary program" test -z "$(find "$work"/host*/tmp -name '*td_installer*')"

play --diff
check "the real run succeeds" test "$status" = 0
check "and changes exactly what the check predicted" hosts_are changed "${predicted% }"
check "its diff shows the repair" grep -q "^+CLAP: intact, Glass Tundra Lights 1.0.12  (/srv/plugins/CLAP/Glass Tundra Lights.clap)" <<<"$out"
check "the program is copied where it was missing" task_is "td_installer on the host" "changed ok ok"
check "the damaged host is intact again" chroot "$work/host2" /srv/bin/td_installer --verify all
check "each host logs its pass" grep -q "install.*CLAP.*repaired" "$(log host2)"
check "nothing lands on the machine itself" test "$(ls -lA /opt /srv)" = "$machine_before"

play
check "a second run changes none, the program copied once and then not" hosts_are changed "0 0 0"

mount --bind "$work/host2/srv/plugins" "$work/host2/srv/plugins"
mount -o remount,bind,ro "$work/host2/srv/plugins"
play -e plugin_manager_force=true
umount "$work/host2/srv/plugins"
check "a host whose plug-in folder is read-only fails the run" test "$status" = 2
check "that host alone fails" hosts_are failed "0 1 0"
check "with the installer's reason" grep -q "td_installer exited with 1: VST3: /srv/plugins/VST3 is read-only" <<<"$out"
check "the others are reinstalled" hosts_are changed "1 0 1"

machine_folders=$(cd "$work/host1" && ls -lAR --time-style=full-iso srv opt root)
user_run=(--limit host1 -e plugin_manager_scope=user -e plugin_manager_user=musician)
play "${user_run[@]}" --diff
check "a per-user run succeeds" test "$status" = 0
check "and changes that host" hosts_are changed "1  "
check "installing the formats with a per-user folder" \
    grep -q "^+CLAP: intact, Glass Tundra Lights 1.0.12  (/home/musician/.clap/Glass Tundra Lights.clap)" <<<"$out"
check "and installs into the account's home" test -f "$work/host1/home/musician/.clap/Glass Tundra Lights.clap"
check "with its own settings file" test -f "$work/host1/home/musician/.config/Tovin Drift/PluginManagerSettings.txt"
check "every file the account's" test -z "$(find "$work/host1/home/musician" ! -user "$uid")"
check "nothing outside that home" test "$(cd "$work/host1" && ls -lAR --time-style=full-iso srv opt root)" = "$machine_folders"

play -e plugin_manager_state=absent --check
predicted=$(recaps changed)
check "a check before uninstalling predicts every host" hosts_are changed "1 1 1"
check "and removes nothing" test -e "$(module host1)"
play -e plugin_manager_state=absent
check "uninstalling changes what was predicted" hosts_are changed "${predicted% }"
check "and removes the items" test ! -e "$(module host1)" -a ! -e "$(module host3)"
check "but not the account's" test -f "$work/host1/home/musician/.clap/Glass Tundra Lights.clap"

# The pass step on its own, with values the role's own checks never let through: every exit
# of the installer fails the step with the installer's own message, never a traceback.
step() {
    status=0
    out=$(timeout 120 ansible host3 -i "$work/inventory" -M "$here/../../deploy/ansible/roles/plugin_manager/library" \
        -m plugin_manager_pass -a "program=/srv/bin/td_installer $1" "${@:2}" 2>&1) || status=$?
}
step "formats=midi"
check "a usage error (exit 2) fails the step" grep -q "td_installer exited with 2 (usage): .*midi" <<<"$out"
step "formats=all" --become --become-user musician
check "no rights (exit 3) fails it with the way out" \
    grep -q "td_installer exited with 3 (not-privileged): .*--user" <<<"$out"
exec {held}>>"$work/host3/opt/Tovin Drift/.PluginManagerPass.lock"
flock "$held"
step "formats=all"
exec {held}>&-
check "another pass holding the lock (exit 4) fails it as busy" \
    grep -q "td_installer exited with 4 (busy): another install or uninstall is running" <<<"$out"
check "and none of them with a traceback" fails grep -q Traceback <<<"$out"

# In a plug-in folder a user owns, she renames a neighbour's folder onto the item's name: the
# check predicts the refusal the real run then gives, from the installer's own answer.
vst3="$work/host3/srv/plugins/VST3"
chown "$uid:$uid" "$vst3"
mkdir -p "$vst3/theirs/Contents" && echo "the neighbour's" >"$vst3/theirs/Contents/keep"
chown -R "$((uid + 1)):$((uid + 1))" "$vst3/theirs"
chroot --userspec="$uid:$uid" "$work/host3" mv /srv/plugins/VST3/theirs "/srv/plugins/VST3/Glass Tundra Lights.vst3"
refusal="VST3: /srv/plugins/VST3/Glass Tundra Lights.vst3 belongs to [^;]*; this program replaces and removes only what it"
play --limit host3 --check
check "a check where the item's name holds a neighbour's folder fails" hosts_are failed "  1"
check "with the reason the real run gives" grep -q "$refusal" <<<"$out"
play --limit host3
check "the real run fails there too" hosts_are failed "  1"
check "for that reason" grep -q "$refusal" <<<"$out"
check "and the neighbour's folder is as it was" \
    test "$(cat "$vst3/Glass Tundra Lights.vst3/Contents/keep")" = "the neighbour's"
