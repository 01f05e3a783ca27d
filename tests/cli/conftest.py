"""Runs the built `tunebrix` command with a private system directory, in the
test's temporary directory, and hands back its exit status and output."""

import os
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TUNEBRIX = os.environ.get("TUNEBRIX_BIN", str(ROOT / "build" / "bin" / "tunebrix"))
sys.path.insert(0, str(ROOT / "tests" / "script"))  # media.py: files made by sox and lame


class Command:
    def __init__(self, cwd, system_dir):
        self.cwd = cwd
        self.env = dict(os.environ, TUNEBRIX_SYSTEM_DIR=str(system_dir))
        self.env.pop("NO_COLOR", None)

    def run(self, *args, timeout=60, **kwargs):
        return subprocess.run([TUNEBRIX, *map(str, args)], capture_output=True, text=True,
                              cwd=self.cwd, env=self.env, timeout=timeout, **kwargs)

    def start(self, *args, **kwargs):
        return subprocess.Popen([TUNEBRIX, *map(str, args)], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, cwd=self.cwd, env=self.env,
                                **kwargs)


@pytest.fixture
def tunebrix(tmp_path):
    system = tmp_path / "system"
    system.mkdir(mode=0o755)
    return Command(tmp_path, system)


def sound_server_answers():
    return subprocess.run(["pactl", "info"], capture_output=True).returncode == 0
