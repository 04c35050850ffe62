#!/usr/bin/python3
"""under-condition.sh in each condition, on a command that reports where it runs: this file
run as `report ACTION`, which prints its cgroup and that cgroup's CPU quota as the kernel's
files give them (and the cgroup of a process it starts), the CPUs it may use, and the
stress-ng workers of the script that started it. Checked: what each condition promises,
that the command's status comes back, and that nothing of a condition stays behind (the
cgroup, stress-ng's processes, a process the command left running in the cgroup), also
when the script is told to end. Run on one CPU (taskset), so that busy starts two workers.

    test_under_condition.py [UnderCondition.test_name]...
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from desktop import NoVerdict, poll, run_tests

HERE = os.path.dirname(os.path.abspath(__file__))
UNDER_CONDITION = os.path.join(HERE, "under-condition.sh")
CPU = str(min(os.sched_getaffinity(0)))
SLOW_QUOTA = [25000, 100000]  # microseconds in every period: a quarter of one CPU


def cgroup_folder(proc_cgroup):
    """The folder of the cgroup that sets the CPU quota of the process whose
    /proc/PID/cgroup is PROC_CGROUP: in the cgroup v1 hierarchy with the cpu controller,
    else in cgroup v2's."""
    mounts = [line.split()[1:4] for line in open("/proc/mounts")]
    lines = [line.split(":", 2) for line in proc_cgroup.splitlines()]
    for _, controllers, path in lines:
        if "cpu" in controllers.split(","):
            root = next(mount for mount, kind, options in mounts if kind == "cgroup" and "cpu" in options.split(","))
            break
    else:
        path = next(path for number, _, path in lines if number == "0")
        root = next(mount for mount, kind, _ in mounts if kind == "cgroup2")
    return os.path.normpath(root + path)


def quota(folder):
    """[quota, period] in microseconds of the cgroup in FOLDER; None when it has no quota."""
    if os.path.exists(os.path.join(folder, "cpu.max")):
        limit, period = open(os.path.join(folder, "cpu.max")).read().split()
        return None if limit == "max" else [int(limit), int(period)]
    if not os.path.exists(os.path.join(folder, "cpu.cfs_quota_us")):
        return None  # cgroup v2's root
    limit = int(open(os.path.join(folder, "cpu.cfs_quota_us")).read())
    return None if limit == -1 else [limit, int(open(os.path.join(folder, "cpu.cfs_period_us")).read())]


def stat(pid):
    """(name, state, nice) of process PID, or None when there is none."""
    try:
        with open(f"/proc/{pid}/stat") as text:
            line = text.read()
    except FileNotFoundError:
        return None
    fields = line[line.rindex(")") + 2:].split()
    return line[line.index("(") + 1:line.rindex(")")], fields[0], int(fields[16])


def running(pid, name):
    """Whether process PID runs, as NAME: not ended, not a zombie, its number not reused."""
    process = stat(pid)
    return process is not None and process[0] == name and process[1] != "Z"


def ignored_signals(pid):
    """The signals process PID ignores, as the mask in its /proc/PID/status."""
    return next(line.split()[1] for line in open(f"/proc/{pid}/status") if line.startswith("SigIgn:"))


def children(pid):
    done = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True)
    return [int(child) for child in done.stdout.split()]


def report(action):
    """The command under a condition: prints where it runs as one line of JSON, then does
    ACTION: "exit N", "signal" (ends by SIGTERM), "leave" (leaves a process running),
    "wait" (until a signal ends it)."""
    own = cgroup_folder(open("/proc/self/cgroup").read())
    child = subprocess.run(["cat", "/proc/self/cgroup"], capture_output=True, text=True, check=True)
    stress = [pid for pid in children(os.getppid()) if (stat(pid) or [None])[0] == "stress-ng"]
    facts = {"pid": os.getpid(), "cgroup": own, "quota": quota(own), "child_cgroup": cgroup_folder(child.stdout),
             "cpus": len(os.sched_getaffinity(0)), "ignored": ignored_signals("self"), "stress": stress,
             "workers": [[pid, *stat(pid)] for main in stress for pid in children(main)]}
    if action == "leave":
        facts["left"] = subprocess.Popen(["sleep", "1000"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, start_new_session=True).pid
    print(json.dumps(facts), flush=True)
    if action == "signal":
        os.kill(os.getpid(), signal.SIGTERM)
    elif action == "wait":
        signal.pause()
    return int(action.split()[1]) if action.startswith("exit ") else 0


def command(condition, action):
    return ["taskset", "-c", CPU, "bash", UNDER_CONDITION, condition, sys.executable, os.path.abspath(__file__),
            "report", action]


class UnderCondition(unittest.TestCase):
    def require(self, condition):
        """No verdict where CONDITION cannot be made here, with the reason."""
        if condition == "slow" and os.geteuid() != 0 and not os.path.isdir("/run/systemd/system"):
            raise NoVerdict("slow needs root, or systemd, to make a cgroup")
        if condition == "busy" and not shutil.which("stress-ng") and os.geteuid() != 0:
            raise NoVerdict("busy needs stress-ng (tools/packages.sh: busy_machine_packages), installed as root")

    def run_under(self, condition, action, status):
        """Runs the report under CONDITION; its facts, once the script ended with STATUS and
        its closing line."""
        self.require(condition)
        done = subprocess.run(command(condition, action), capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, status, done.stderr)
        self.check_closing_line(done.stderr, condition, status)
        return json.loads(done.stdout.splitlines()[-1])

    def check_closing_line(self, stderr, condition, status):
        last = stderr.splitlines()[-1] if stderr else ""
        self.assertRegex(last, rf"^under-condition: {condition} \(.*\): \d+\.\d\d s, status {status}$")

    def check_nothing_left(self, condition, facts):
        if condition == "slow":
            self.assertFalse(os.path.exists(facts["cgroup"]), f"the cgroup {facts['cgroup']} is still there")
        for pid in facts["stress"]:
            self.assertFalse(running(pid, "stress-ng"), f"stress-ng {pid} still runs")
        for pid, name, _, _ in facts["workers"]:
            self.assertFalse(running(pid, name), f"stress-ng's worker {pid} still runs")
        self.assertFalse(running(facts["pid"], "python3"), "the command still runs")

    def test_where_the_command_runs(self):
        own = cgroup_folder(open("/proc/self/cgroup").read())
        nice = os.getpriority(os.PRIO_PROCESS, 0)
        # condition: (in a cgroup of its own, its quota, stress-ng's workers for each CPU)
        for condition, (moved, expected_quota, workers_a_cpu) in {
                "quiet": (False, quota(own), 0),
                "slow": (True, SLOW_QUOTA, 0),
                "busy": (False, quota(own), 2)}.items():
            with self.subTest(condition):
                facts = self.run_under(condition, "exit 0", 0)
                self.assertEqual(facts["cgroup"] != own, moved, facts)
                self.assertEqual(facts["quota"], expected_quota, facts)
                self.assertEqual(facts["child_cgroup"], facts["cgroup"], "the command's own child is with it")
                self.assertEqual(facts["cpus"], 1, "taskset's one CPU")
                self.assertEqual(facts["ignored"], ignored_signals("self"), "it hears Ctrl+C as in the foreground")
                self.assertEqual(len(facts["stress"]), 1 if workers_a_cpu else 0, facts)
                self.assertEqual(len(facts["workers"]), workers_a_cpu * facts["cpus"], facts)
                for pid, name, state, worker_nice in facts["workers"]:
                    self.assertEqual((name, worker_nice), ("stress-ng-cpu", nice), f"worker {pid}")
                self.check_nothing_left(condition, facts)

    def test_status_passed_on(self):
        for condition, action, status in [
                ("quiet", "exit 0", 0),
                ("quiet", "exit 3", 3),
                ("slow", "exit 3", 3),
                ("busy", "exit 3", 3),
                ("slow", "signal", 128 + signal.SIGTERM),
                ("busy", "signal", 128 + signal.SIGTERM)]:
            with self.subTest(f"{condition}, {action}"):
                self.check_nothing_left(condition, self.run_under(condition, action, status))

    def test_slow_ends_what_the_command_left_in_its_cgroup(self):
        facts = self.run_under("slow", "leave", 0)
        self.assertFalse(running(facts["left"], "sleep"), f"the process left behind, {facts['left']}, still runs")
        self.check_nothing_left("slow", facts)

    def test_told_to_end(self):
        """SIGTERM for the script while the command runs: the command hears it, and the
        condition is undone."""
        for condition in ("slow", "busy"):
            with self.subTest(condition):
                self.require(condition)
                script = subprocess.Popen(command(condition, "wait"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          text=True)
                try:
                    facts = json.loads(script.stdout.readline())
                    script.terminate()
                    _, stderr = script.communicate(timeout=60)
                finally:
                    if script.poll() is None:
                        script.kill()
                        script.wait()
                self.assertEqual(script.returncode, 128 + signal.SIGTERM, stderr)
                self.check_closing_line(stderr, condition, 128 + signal.SIGTERM)
                self.check_nothing_left(condition, facts)

    def test_busy_ends_with_a_killed_script(self):
        """SIGKILL for the script, which can then undo nothing: stress-ng and its workers end
        all the same. The command lives on; this test ends it."""
        self.require("busy")
        script = subprocess.Popen(command("busy", "wait"), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            facts = json.loads(script.stdout.readline())
        finally:
            script.kill()
            script.wait()
        os.kill(facts["pid"], signal.SIGTERM)
        processes = [(pid, "stress-ng") for pid in facts["stress"]] + [(pid, name) for pid, name, _, _ in facts["workers"]]
        self.assertEqual(len(processes), 3, facts)
        ended = poll(30, lambda: not any(running(pid, name) for pid, name in processes))
        self.assertTrue(ended, f"of stress-ng's processes {processes}, some still run 30 s after the script was killed")

    def test_refused(self):
        """Nothing runs where the script cannot do what it is asked."""
        for name, prefix, arguments, status, said in [
                ("an unknown condition", [], ["fast", "echo", "ran"], 2, r"^usage: "),
                ("no command", [], ["slow"], 2, r"^usage: "),
                ("slow for a user who may not make a cgroup", ["setpriv", "--reuid=65534", "--regid=65534",
                                                               "--clear-groups"],
                 ["slow", "echo", "ran"], 125, r"^under-condition: slow: .*Permission denied.*as root")]:
            with self.subTest(name):
                if prefix and (os.geteuid() != 0 or os.path.isdir("/run/systemd/system")):
                    raise NoVerdict("a user's slow is refused only where root can switch to one and no systemd runs")
                # The other user runs a copy in a folder of its own, from the root folder: the
                # checkout and the test's folder may be root's alone.
                folder = tempfile.TemporaryDirectory(prefix="tembrel-under-condition-")
                self.addCleanup(folder.cleanup)
                script = os.path.join(folder.name, "under-condition.sh")
                shutil.copy(UNDER_CONDITION, script)
                os.chmod(folder.name, 0o755)
                os.chmod(script, 0o644)
                done = subprocess.run([*prefix, "bash", script, *arguments], capture_output=True, text=True,
                                      timeout=60, cwd="/")
                self.assertEqual((done.returncode, done.stdout), (status, ""), done.stderr)
                self.assertRegex(done.stderr, re.compile(said, re.MULTILINE))


if __name__ == "__main__":
    if sys.argv[1:2] == ["report"]:
        sys.exit(report(sys.argv[2]))
    sys.exit(run_tests(sys.argv))
