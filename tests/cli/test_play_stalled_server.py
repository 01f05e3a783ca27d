"""tunebrix play while the sound server is stopped (SIGSTOP: a frozen desktop
session or a hung sink looks the same): Ctrl-C still ends it at once.

The server is a private one of the test's own, so that stopping it touches no
other test; it is always let go on again."""

import os
import signal
import subprocess
import time

import pytest

from conftest import ROOT
from media import make_mp3, need

PULSE_SERVER_SCRIPT = ROOT / "tests" / "support" / "pulse-server.sh"


class StoppableServer:
    def __init__(self, directory):
        self.directory = directory
        done = subprocess.run([str(PULSE_SERVER_SCRIPT), "start", str(directory)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            pytest.skip("no private PulseAudio server could be started: " + done.stderr)
        self.address = done.stdout.strip()
        # PulseAudio's one process, or PipeWire's several.
        pid_file = directory / "pid" if (directory / "pid").exists() else directory / "pids"
        self.pids = [int(word) for word in pid_file.read_text().split()]

    def signal(self, number):
        for pid in self.pids:
            os.kill(pid, number)

    def close(self):
        self.signal(signal.SIGCONT)
        subprocess.run([str(PULSE_SERVER_SCRIPT), "stop", str(self.directory)], check=False)


@pytest.fixture
def server(tmp_path):
    need("pactl")
    server = StoppableServer(tmp_path / "pulse")
    yield server
    server.close()


def test_ctrl_c_ends_play_at_once_while_the_server_is_stopped(tunebrix, tmp_path, server):
    mp3 = make_mp3(tmp_path / "long.mp3", seconds=20.0)
    tunebrix.env["PULSE_SERVER"] = server.address
    proc = tunebrix.start("play", mp3)
    try:
        assert proc.stdout.readline() == f"playing {mp3}\n"
        time.sleep(1.0)
        server.signal(signal.SIGSTOP)
        time.sleep(1.5)  # the host polls on against the stopped server
        asked = time.monotonic()
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=10)
        took = time.monotonic() - asked
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert proc.returncode == 130, err
    assert out == f"stopped {mp3}\n"
    assert err == ""
    # A hang check, not a speed test: a wait for the server takes half a minute.
    assert took < 2.0
