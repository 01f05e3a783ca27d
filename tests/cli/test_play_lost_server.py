"""tunebrix play while the sound server goes away (killed outright): the play
is a failure, not "finished", it says where the play was, and the files after
it are not tried against a server that is gone. With no server at all, the
play that cannot start says so.

The server is a private one of the test's own, so that killing it touches no
other test."""

import os
import pathlib
import re
import signal
import subprocess
import time

import pytest

from conftest import ROOT
from media import make_mp3, need

PULSE_SERVER_SCRIPT = ROOT / "tests" / "support" / "pulse-server.sh"


class KillableServer:
    def __init__(self, directory):
        self.directory = directory
        done = subprocess.run([str(PULSE_SERVER_SCRIPT), "start", str(directory)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            pytest.skip("no private PulseAudio server could be started: " + done.stderr)
        self.address = done.stdout.strip()

    def kill(self):
        """Kills every process of the server and returns once they are gone."""
        pid_file = self.directory / "pid" if (self.directory / "pid").exists() \
            else self.directory / "pids"
        pids = [int(word) for word in pid_file.read_text().split()]
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        for pid in pids:
            proc = pathlib.Path(f"/proc/{pid}")
            while proc.exists() and "Z" not in (proc / "stat").read_text().split()[2]:
                time.sleep(0.01)

    def close(self):
        subprocess.run([str(PULSE_SERVER_SCRIPT), "stop", str(self.directory)], check=False)


@pytest.fixture
def server(tmp_path):
    need("pactl")
    server = KillableServer(tmp_path / "pulse")
    yield server
    server.close()


def test_a_killed_server_fails_the_play_at_its_position(tunebrix, tmp_path, server):
    first = make_mp3(tmp_path / "first.mp3", seconds=20.0)
    second = make_mp3(tmp_path / "second.mp3", seconds=2.0)
    tunebrix.env["PULSE_SERVER"] = server.address
    proc = tunebrix.start("play", first, second)
    try:
        assert proc.stdout.readline() == f"playing {first}\n"
        time.sleep(3.0)
        server.kill()
        out, err = proc.communicate(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert proc.returncode == 1, err
    # Neither "finished" nor the next file: the output is gone, not the file.
    assert out == ""
    found = re.fullmatch(r"tunebrix: error: 22003: Can not play MP3 file: (.*); "
                         r"the sound server went away at (\d+):(\d\d)\n", err)
    assert found, err
    assert found.group(1) == str(first)
    # Where the play was: past its start, short of its end.
    seconds = int(found.group(2)) * 60 + int(found.group(3))
    assert 1 <= seconds < 20, err


def test_no_sound_server_is_named_as_the_reason(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "a.mp3", seconds=0.5)
    tunebrix.env["PULSE_SERVER"] = "unix:" + str(tmp_path / "no-server")
    proc = tunebrix.run("play", mp3)
    assert proc.returncode == 1, proc.stderr
    assert proc.stdout == ""
    assert proc.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; "
                           "no sound server answers\n")
