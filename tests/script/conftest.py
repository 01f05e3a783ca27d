"""Runs `tunebrix script` on a list of ops and hands back the answers.

Each run gets a private system directory, so nothing outside the test's
temporary directory is touched. `broken_engine` makes that directory writable
by everyone, which the control refuses to load its engine from: creation then
reports its failure, the one ReturnError the control raises without a working
engine or a media file.
"""

import json
import os
import pathlib
import signal
import subprocess
import time

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TUNEBRIX = os.environ.get("TUNEBRIX_BIN", str(ROOT / "build" / "bin" / "tunebrix"))

CREATION_FAILED = {"event": "ReturnError",
                   "args": [{"i4": 22007}, {"bstr": "Error extracting/loading Tunebrix.dll"}]}
DESTRUCTION_FAILED = {"event": "ReturnError",
                      "args": [{"i4": 22007}, {"bstr": "Error loading Tunebrix.dll"}]}

PULSE_SERVER_SCRIPT = ROOT / "tests" / "support" / "pulse-server.sh"


def encode(line):
    return line if isinstance(line, str) else json.dumps(line)


class Script:
    def __init__(self, system_dir):
        self.env = dict(os.environ, TUNEBRIX_SYSTEM_DIR=str(system_dir))

    def process(self, args, text, timeout=60):
        return subprocess.run([TUNEBRIX, *args], input=text, capture_output=True, text=True,
                              env=self.env, timeout=timeout)

    def run(self, *lines):
        """Answers of the ops, one per non-blank line, after a clean exit."""
        text = "".join(encode(line) + "\n" for line in lines)
        proc = self.process(["script"], text)
        assert proc.returncode == 0, proc.stderr
        answers = [json.loads(line) for line in proc.stdout.splitlines()]
        expected = sum(1 for line in lines if encode(line).strip())
        assert len(answers) == expected, proc.stdout
        return answers

    def one(self, *lines):
        """The answer of the last op."""
        return self.run(*lines)[-1]


@pytest.fixture(autouse=True)
def sink_volume_kept():
    """Members that set the speaker volume move the shared test server's sink;
    every test leaves it as it found it, so that later tests are heard."""
    def volume():
        done = subprocess.run(["pactl", "get-sink-volume", "@DEFAULT_SINK@"],
                              capture_output=True, text=True, check=False)
        words = done.stdout.split()
        # "Volume: front-left: 65536 / 100% / 0.00 dB, ..." : the raw values.
        return [w for i, w in enumerate(words) if i > 0 and words[i - 1].endswith(":")
                and w.isdigit()] if done.returncode == 0 else None

    before = volume()
    yield
    if before and volume() != before:
        subprocess.run(["pactl", "set-sink-volume", "@DEFAULT_SINK@", *before], check=False)


@pytest.fixture
def script(tmp_path):
    system = tmp_path / "system"
    system.mkdir(mode=0o755)
    return Script(system)


@pytest.fixture
def broken_engine(tmp_path):
    """A script whose controls fail creation with 22007; skips where they don't."""
    system = tmp_path / "open-system"
    system.mkdir()
    system.chmod(0o777)
    runner = Script(system)
    created = runner.one({"op": "create"})
    if created.get("events", [])[-1:] != [CREATION_FAILED]:
        pytest.skip("creation does not fail with a world-writable system directory: "
                    + json.dumps(created))
    return runner


def creation_events(answer):
    """ReturnError reports of a create answer: none with a working engine, else 22007."""
    events = answer.get("events", [])
    assert events in ([], [CREATION_FAILED]), events
    return events


def error_kind(answer):
    assert answer["ok"] is False, answer
    return answer["error"]["kind"]


def automation_code(answer):
    assert error_kind(answer) == "automation", answer
    return answer["error"]["code"]


class PrivateServer:
    """A sound server of a test's own, apart from the shared one."""

    def __init__(self, directory):
        self.directory = directory

    def start(self):
        done = subprocess.run([str(PULSE_SERVER_SCRIPT), "start", str(self.directory)],
                              capture_output=True, text=True, check=True)
        return done.stdout.strip()

    def kill(self):
        """Kills the server outright (all its processes: PipeWire runs
        several) and returns once it is gone."""
        pid_file = self.directory / "pid"
        if not pid_file.exists():
            pid_file = self.directory / "pids"
        pids = [int(line) for line in pid_file.read_text().split()]
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        for pid in pids:
            proc = pathlib.Path(f"/proc/{pid}")
            while proc.exists() and "Z" not in (proc / "stat").read_text().split()[2]:
                time.sleep(0.01)

    def stop(self):
        subprocess.run([str(PULSE_SERVER_SCRIPT), "stop", str(self.directory)], check=False)
