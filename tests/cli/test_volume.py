"""tunebrix volume against the private sound server."""

import re
import subprocess

import pytest

from conftest import sound_server_answers
from media import need


def shown(stdout):
    numbers = re.fullmatch(r"wave:    (\d+)% left, (\d+)% right\nspeaker: (\d+)%\nlevel:   (\d+)%\n",
                           stdout)
    assert numbers, stdout
    return tuple(int(n) for n in numbers.groups())


def test_sets_then_shows(tunebrix):
    need("pactl")
    if not sound_server_answers():
        pytest.skip("no PulseAudio server (PULSE_SERVER) answers")
    before = subprocess.run(["pactl", "get-sink-volume", "@DEFAULT_SINK@"], capture_output=True,
                            text=True, check=True).stdout
    try:
        proc = tunebrix.run("volume", "--wave", "100", "-7", "--speaker", "40")
        assert proc.returncode == 0, proc.stderr
        # Wave percentages are clamped to 0..100 and written at 327 a percent,
        # half the device's scale; nothing plays, so the level is 0.
        assert shown(proc.stdout) == (50, 0, 40, 0)
        sink = subprocess.run(["pactl", "get-sink-volume", "@DEFAULT_SINK@"], capture_output=True,
                              text=True, check=True).stdout
        assert "40%" in sink
        # Reading alone changes nothing.
        again = tunebrix.run("volume")
        assert shown(again.stdout)[2] == 40
    finally:
        level = re.search(r"(\d+)%", before).group(1)
        subprocess.run(["pactl", "set-sink-volume", "@DEFAULT_SINK@", level + "%"], check=True)
