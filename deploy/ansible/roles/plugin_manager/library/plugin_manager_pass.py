#!/usr/bin/python
# One pass of td_installer's command line on the host, with what Ansible asks of a step:
# changed only where the pass installs, repairs or removes something, and under check mode
# the same answer from what the program reports (--status --verify --json), with nothing run
# that writes. With --diff each named format shows what is there and what the pass leaves.

DOCUMENTATION = r"""
module: plugin_manager_pass
short_description: Installs or uninstalls Glass Tundra Lights with td_installer
options:
  program: {type: path, required: true, description: td_installer on the host, the one the pass runs}
  asked: {type: path, description: the program to ask in check mode when it is not yet the host's}
  formats: {type: list, elements: str, required: true, description: vst3, clap, aax or all}
  state: {type: str, choices: [present, absent], default: present}
  scope: {type: str, choices: [machine, user], default: machine}
  force: {type: bool, default: false}
  log: {type: str, default: ""}
"""

import json
import os
import pwd
import re

from ansible.module_utils.basic import AnsibleModule

ALL_FORMATS = {"machine": ["VST3", "CLAP", "AAX"], "user": ["VST3", "CLAP"]}


class Program:
    def __init__(self, module, path, scope):
        self.module = module
        self.path = path
        self.scope = scope

    def fail(self, rc, out, err, **result):
        self.module.fail_json(msg="td_installer exited with %d: %s" % (rc, err.strip() or out.strip()),
                              rc=rc, stdout=out, stderr=err, **result)

    def json(self, *arguments):
        """The program's report, one object per format. A run that did nothing (usage error,
        no rights, busy) prints one object with its error word and message instead: the step
        fails with that message, and busy (exit 4) is the one worth retrying."""
        scoped = list(arguments) + (["--user"] if self.scope == "user" else []) + ["--json"]
        rc, out, err = self.module.run_command([self.path] + scoped)
        try:
            report = json.loads(out)
        except ValueError:
            self.fail(rc, out, err)
        if isinstance(report, dict):
            self.module.fail_json(msg="td_installer exited with %d (%s): %s"
                                  % (rc, report.get("error", "error"), report.get("message", err.strip())),
                                  rc=rc, error=report.get("error"), stdout=out, stderr=err)
        if not isinstance(report, list) or not all(isinstance(entry, dict) for entry in report):
            self.fail(rc, out, err)
        return rc, report, err

    def carried_product(self):
        """The product and version the program installs, as its --version names them."""
        rc, out, err = self.module.run_command([self.path, "--version"])
        found = re.search(r"\(carries (.+)\)", out)
        if rc != 0 or not found:
            self.fail(rc, out, err)
        return found.group(1)


def named_formats(formats, scope):
    named = []
    for name in formats:
        for one in (ALL_FORMATS[scope] if name.lower() == "all" else [name.upper()]):
            if one not in named:
                named.append(one)
    return named


def described(entry):
    if not entry.get("installed"):
        return "not installed"
    verdict = {True: "intact", False: "modified"}.get(entry.get("intact"), "cannot be verified")
    return "%s, version %s" % (verdict, entry["version"]) if entry.get("version") else verdict


def would_change(entry, state, force):
    if state == "absent":
        return bool(entry.get("installed"))
    return force or not entry.get("installed") or entry.get("intact") is not True


def same_format(entry, name):
    return str(entry.get("format", "")).upper() == name


def plan(program, named, state, force):
    """What each named format is now and what the pass would leave, from the program's own report."""
    rc, status, err = program.json("--status", "--verify")
    if rc != 0:
        program.fail(rc, json.dumps(status), err)
    wanted = "intact, %s" % program.carried_product() if state == "present" else "not installed"
    formats = []
    for name in named:
        entry = next((e for e in status if same_format(e, name)), {"reason": "td_installer does not know this format"})
        changed = would_change(entry, state, force)
        # The pass would fail here too, for the same reason: a folder it cannot look into,
        # or an item it would have to replace or remove that is not its own.
        why = entry.get("reason") or (entry.get("left_as_it_is") if changed else None)
        if why:
            program.module.fail_json(msg="%s: %s" % (name, why), status=status)
        formats.append({"format": name, "path": entry.get("path", ""), "before": described(entry),
                        "after": wanted, "changed": changed})
    return formats


def diff_of(formats):
    def text(side):
        return "".join("%s: %s  (%s)\n" % (f["format"], f["after"] if side == "after" and f["changed"] else f["before"],
                                           f["path"]) for f in formats)
    return {"before": text("before"), "after": text("after"),
            "before_header": "what is there (td_installer --status --verify)",
            "after_header": "what the pass leaves"}


def main():
    module = AnsibleModule(
        argument_spec=dict(
            program=dict(type="path", required=True),
            asked=dict(type="path"),
            formats=dict(type="list", elements="str", required=True),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            scope=dict(type="str", choices=["machine", "user"], default="machine"),
            force=dict(type="bool", default=False),
            log=dict(type="str", default=""),
        ),
        supports_check_mode=True,
    )
    p = module.params
    scope, state = p["scope"], p["state"]
    force = p["force"] and state == "present"

    if scope == "user":
        # The account's own folders, as its entry in the account database names its home,
        # whatever the environment that become carried over says.
        os.environ["HOME"] = pwd.getpwuid(os.geteuid()).pw_dir
        os.environ.pop("XDG_CONFIG_HOME", None)

    named = named_formats(p["formats"], scope)

    if module.check_mode:
        formats = plan(Program(module, p["asked"] or p["program"], scope), named, state, force)
        module.exit_json(changed=any(f["changed"] for f in formats), formats=formats, diff=diff_of(formats))

    program = Program(module, p["program"], scope)
    formats = plan(program, named, state, force) if module._diff else []
    arguments = ["--install" if state == "present" else "--uninstall", ",".join(p["formats"])]
    arguments += ["--force"] if force else []
    arguments += ["--log", p["log"]] if p["log"] else []
    rc, outcome, err = program.json(*arguments)
    changed = any(entry.get("changed") for entry in outcome)

    if rc == 1:
        reasons = "; ".join("%s: %s" % (e.get("format", "?"), e["reason"]) for e in outcome if e.get("reason"))
        module.fail_json(msg="td_installer exited with 1: %s" % reasons, rc=rc, changed=changed, outcome=outcome)
    if rc != 0:
        program.fail(rc, json.dumps(outcome), err, changed=changed)

    for f in formats:
        f["changed"] = any(e.get("changed") for e in outcome if same_format(e, f["format"]))
    result = {"diff": diff_of(formats)} if module._diff else {}
    module.exit_json(changed=changed, outcome=outcome, stderr=err, **result)


if __name__ == "__main__":
    main()
