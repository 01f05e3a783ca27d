"""tunebrix play into the private sound server: files one after another to
their ends, Ctrl-C, and the keys of a terminal."""

import os
import pty
import re
import select
import signal
import subprocess
import time

import pytest

from conftest import TUNEBRIX, sound_server_answers
from media import make_mp3, need


@pytest.fixture(autouse=True)
def sound_server():
    need("pactl")
    if not sound_server_answers():
        pytest.skip("no PulseAudio server (PULSE_SERVER) answers")


def test_files_play_one_after_another_to_their_ends(tunebrix, tmp_path):
    first = make_mp3(tmp_path / "one.mp3", seconds=1.0)
    second = make_mp3(tmp_path / "two.mp3", seconds=1.5)
    missing = tmp_path / "missing.mp3"
    started = time.monotonic()
    proc = tunebrix.run("play", first, missing, second, "--priority", "abovenormal")
    took = time.monotonic() - started
    assert proc.returncode == 1  # the missing file, reported and skipped
    assert proc.stdout.splitlines() == [f"playing {first}", f"finished {first}",
                                        f"playing {second}", f"finished {second}"]
    assert proc.stderr == (f"tunebrix: error: 22001: Invalid MP3 file: {missing}; "
                           "the file does not exist\n")
    assert took >= 2.3  # played in real time, not skipped


def sink_inputs():
    listing = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True,
                             text=True).stdout
    return {line.split("\t")[0] for line in listing.splitlines() if line}


def test_files_of_one_format_play_in_one_stream(tunebrix, tmp_path):
    files = [make_mp3(tmp_path / f"{name}.mp3", seconds=0.8) for name in ("a", "b", "c")]
    proc = tunebrix.start("play", *files)
    streams = set()
    while proc.poll() is None:
        streams |= sink_inputs()
    out, err = proc.communicate()
    assert proc.returncode == 0, err
    assert out.splitlines() == [line for f in files for line in (f"playing {f}", f"finished {f}")]
    assert len(streams) == 1


def test_a_file_of_length_zero_is_reported_and_the_next_one_plays(tunebrix, tmp_path):
    blip = make_mp3(tmp_path / "blip.mp3", seconds=0.0005)
    tone = make_mp3(tmp_path / "tone.mp3", seconds=0.5)
    proc = tunebrix.run("play", blip, tone, timeout=20)
    assert proc.returncode == 1
    assert proc.stdout.splitlines() == [f"playing {tone}", f"finished {tone}"]
    assert proc.stderr == ("tunebrix: error: nothing to play: the file holds less than a "
                           f"millisecond of audio: {blip}\n")


def test_a_folder_plays_the_files_below_it_in_track_order(tunebrix, tmp_path):
    album = tmp_path / "album"
    (album / "CD2").mkdir(parents=True)
    (album / "notes.txt").write_text("not a sound")
    tracks = [album / "1 one.mp3", album / "2 two.mp3", album / "10 ten.mp3",
              album / "CD2" / "01 other.mp3"]
    make_mp3(tracks[0], seconds=0.3)
    for track in tracks[1:]:
        track.write_bytes(tracks[0].read_bytes())
    single = make_mp3(tmp_path / "single.mp3", seconds=0.3)
    empty = tmp_path / "empty"
    empty.mkdir()
    proc = tunebrix.run("play", single, empty, album, timeout=60)
    assert proc.returncode == 1  # the folder without MP3 files
    assert proc.stderr == f"tunebrix: error: no MP3 files below {empty}\n"
    played = [line.removeprefix("playing ") for line in proc.stdout.splitlines()
              if line.startswith("playing ")]
    assert played == [str(single)] + [str(t) for t in tracks]
    assert proc.stdout.count("finished ") == 5


def test_a_playlist_plays_the_files_it_names(tunebrix, tmp_path):
    (tmp_path / "sub").mkdir()
    first = make_mp3(tmp_path / "sub" / "b.mp3", seconds=0.3)
    second = make_mp3(tmp_path / "a.mp3", seconds=0.3)
    playlist = tmp_path / "list.m3u"
    playlist.write_text("#EXTM3U\n#EXTINF:1,B\nsub\\b.mp3\r\nhttp://radio.example/live\n"
                        f"{second.as_uri()}\n")
    nothing = tmp_path / "nothing.m3u8"
    nothing.write_text("#EXTM3U\n")
    proc = tunebrix.run("play", nothing, playlist, timeout=60)
    assert proc.returncode == 1
    assert proc.stderr == f"tunebrix: error: no files named in {nothing}\n"
    assert proc.stdout.splitlines() == [f"playing {first}", f"finished {first}",
                                        f"playing {second}", f"finished {second}"]


def test_a_range_plays_only_that_part(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "r.mp3", seconds=4.0)
    started = time.monotonic()
    proc = tunebrix.run("play", mp3, "--from", "00:00:02", "--to", "2800")
    took = time.monotonic() - started
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [f"playing {mp3}", f"finished {mp3}"]
    assert 0.7 <= took < 3.0


def test_ctrl_c_stops_cleanly(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "long.mp3", seconds=8.0)
    proc = tunebrix.start("play", mp3, mp3)
    assert proc.stdout.readline() == f"playing {mp3}\n"
    time.sleep(0.5)
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=10)
    assert proc.returncode == 130, err
    assert out == f"stopped {mp3}\n"
    assert err == ""


def read_until(fd, wanted, timeout=10.0):
    """What the terminal shows up to `wanted` (bytes, or a compiled pattern);
    fails when the program ends or the time is up first."""
    found = wanted.search if isinstance(wanted, re.Pattern) else lambda seen: wanted in seen
    seen = b""
    deadline = time.monotonic() + timeout
    while not found(seen):
        left = deadline - time.monotonic()
        assert left > 0, seen
        if select.select([fd], [], [], left)[0]:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # the terminal closed: the program has ended
                chunk = b""
            assert chunk, (wanted, seen)
            seen += chunk
    return seen


def test_keys_on_a_terminal(tunebrix, tmp_path):
    """On a terminal: a live status line, the right arrow seeks 5 s on, space
    pauses, q stops."""
    mp3 = make_mp3(tmp_path / "k.mp3", seconds=12.0)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(TUNEBRIX, [TUNEBRIX, "play", str(mp3)], tunebrix.env)
    try:
        output = read_until(fd, b"] playing ")  # the status line: its bar, then the mode
        os.write(fd, b"\033[C")
        output += read_until(fd, re.compile(rb"\r00:00:(0[5-9]|1\d) / 00:00:12 \["))
        # The seek shows as a jump of the position between two drawings.
        shown = [int(s) for s in re.findall(rb"\r00:00:(\d\d) / ", output)]
        assert max(b - a for a, b in zip(shown, shown[1:])) >= 4, shown
        os.write(fd, b" ")
        output += read_until(fd, b"] paused ")
        os.write(fd, b"q")
        output += read_until(fd, b"stopped " + str(mp3).encode())
        assert b"\033[2m" in output  # coloured: a terminal, and NO_COLOR unset
        # The line shows the play from its first drawing, never the mode the
        # control held before its first look at the engine.
        assert b"] no file " not in output
    finally:
        _, status = os.waitpid(pid, 0)
        os.close(fd)
    assert os.waitstatus_to_exitcode(status) == 0


def test_no_colour_with_NO_COLOR(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "n.mp3", seconds=3.0)
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(TUNEBRIX, [TUNEBRIX, "play", str(mp3)], dict(tunebrix.env, NO_COLOR="1"))
    try:
        output = read_until(fd, b"] playing ")
        os.write(fd, b"q")
        output += read_until(fd, b"stopped")
        assert b"\033[2m" not in output and b"\033[1;31m" not in output
    finally:
        os.waitpid(pid, 0)
        os.close(fd)
