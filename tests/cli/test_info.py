"""tunebrix info, and what every subcommand shares: usage errors, --help and
the printing of a failure the control reports."""

import json

import pytest

from media import make_mp3, mpg123_samples


def expected_length_ms(mp3):
    samples, rate, channels, width = mpg123_samples(mp3)
    return len(samples) // (channels * width) * 1000 // rate


def test_facts_and_tag_as_text(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "song.mp3", seconds=3.0, tag={"title": "Evening", "artist": "Synth"})
    proc = tunebrix.run("info", "song.mp3")  # relative to the current directory
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert lines[0] == str(mp3)
    assert "44100 Hz" in proc.stdout and "128 kbit/s" in proc.stdout
    assert "  title:     Evening" in lines
    assert "  artist:    Synth" in lines
    assert proc.stderr == ""


def test_json_shape_of_good_and_bad_files(tunebrix, tmp_path):
    tagged = make_mp3(tmp_path / "t.mp3", tag={"title": "Dawn", "artist": "Osc"})
    plain = make_mp3(tmp_path / "p.mp3", seconds=1.5, channels=1, rate=22050,
                     lame_args=("-b", "64", "-m", "m"))
    missing = tmp_path / "missing.mp3"
    proc = tunebrix.run("info", "--json", tagged, missing, plain)
    assert proc.returncode == 1
    listing = json.loads(proc.stdout)
    assert [entry["path"] for entry in listing] == [str(tagged), str(missing), str(plain)]
    first, error, last = listing
    assert list(first) == ["path", "length_ms", "time_length", "frequency", "bitrate", "layer",
                           "stereo_mode", "seekable", "tag", "id3v2"]
    assert abs(first["length_ms"] - expected_length_ms(tagged)) <= 1
    assert first["time_length"] == "00:00:02"
    assert (first["frequency"], first["layer"], first["seekable"]) == (44100, 3, True)
    assert first["tag"] == {"title": "Dawn", "artist": "Osc", "album": "", "year": "",
                            "comment": ""}
    # The error keeps its hint, as the text on standard error does.
    assert error == {"path": str(missing), "error": {"code": 22001, "message": "Invalid MP3 file",
                                                     "hint": "the file does not exist"}}
    assert (last["frequency"], last["stereo_mode"], last["tag"]) == (22050, "Mono", None)
    assert (first["id3v2"], last["id3v2"]) == (None, None)
    # The failure is also told to people, with the file concerned.
    assert f"22001: Invalid MP3 file: {missing}" in proc.stderr


@pytest.mark.parametrize("version", [3, 4])
def test_id3v2_block_beside_a_missing_id3v1_tag(tunebrix, tmp_path, version):
    """Files that carry only an ID3v2 tag, as most do today: the control's
    ID3v1 fields are none, the id3v2 block shows what the file holds."""
    from mutagen.id3 import APIC, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK
    mp3 = make_mp3(tmp_path / "v2.mp3", seconds=0.5)
    tag = ID3()
    tag.add(TIT2(encoding=3, text="Évening"))
    tag.add(TPE1(encoding=3, text="Synth"))
    tag.add(TALB(encoding=3, text="Tones"))
    tag.add(TDRC(encoding=3, text="2024"))
    tag.add(TCON(encoding=3, text="Ambient"))
    tag.add(TRCK(encoding=3, text="7/9"))
    tag.add(APIC(encoding=3, mime="image/png", type=3, desc="", data=b"\x89PNG" + bytes(60)))
    tag.save(mp3, v2_version=version)

    proc = tunebrix.run("info", mp3)
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert "  tag:       none" in lines
    assert lines[lines.index(f"  id3v2:     2.{version}"):] == [
        f"  id3v2:     2.{version}", "    title    Évening", "    artist   Synth",
        "    album    Tones", "    year     2024", "    comment  ", "    genre    Ambient",
        "    track    7", "    cover    image/png, 64 bytes"]

    entry, = json.loads(tunebrix.run("info", "--json", mp3).stdout)
    assert entry["tag"] is None
    assert entry["id3v2"] == {"version": version, "title": "Évening", "artist": "Synth",
                              "album": "Tones", "year": "2024", "comment": "", "genre": "Ambient",
                              "track": 7, "cover": {"mime_type": "image/png", "bytes": 64}}


@pytest.mark.parametrize("args", [
    [],
    ["nonsense"],
    ["info"],
    ["info", "--bogus", "x.mp3"],
    ["play", "x.mp3", "--from", "1:2"],
    ["play", "x.mp3", "--from", "-5"],
    ["play", "x.mp3", "--to", "24:00:00"],
    ["play", "x.mp3", "--from", "2000", "--to", "00:00:01"],
    ["play", "x.mp3", "--priority", "Urgent"],
    ["convert", "x.mp3"],
    ["volume", "--wave", "50"],
    ["volume", "--wave", "50", "40000"],
    ["typelib", "--idl", "extra"],
    ["script", "a", "b"],
    ["about", "--colour", "blue"],
])
def test_usage_errors_exit_2(tunebrix, args):
    proc = tunebrix.run(*args)
    assert proc.returncode == 2, (args, proc.stdout, proc.stderr)
    assert proc.stdout == ""
    assert proc.stderr != ""


@pytest.mark.parametrize("command", ["info", "play", "convert", "tag", "find", "volume",
                                     "typelib", "script", "about"])
def test_help_of_every_subcommand(tunebrix, command):
    proc = tunebrix.run(command, "--help")
    assert proc.returncode == 0
    assert f"\nUsage: tunebrix {command} [OPTIONS]" in proc.stdout


def test_help_lists_the_subcommands(tunebrix):
    proc = tunebrix.run("--help")
    assert proc.returncode == 0
    names = [line.split()[0] for line in proc.stdout.split("commands:\n")[1].splitlines()]
    assert names == ["info", "play", "convert", "tag", "find", "volume", "typelib", "script",
                     "about"]


def test_creation_failure_is_reported(tmp_path):
    """A system directory anyone may write to: the control refuses to load
    its engine and says so, and the command fails with that report."""
    from conftest import Command
    open_system = tmp_path / "open"
    open_system.mkdir()
    open_system.chmod(0o777)
    proc = Command(tmp_path, open_system).run("volume")
    if proc.returncode == 0:
        pytest.skip("the engine loads from a world-writable directory here")
    assert proc.returncode == 1
    # The control's code and text, then the file and why (the hosts add them).
    assert proc.stderr == (f"tunebrix: error: 22007: Error extracting/loading Tunebrix.dll: "
                           f"{open_system / 'Tunebrix.dll'}; the directory {open_system} is "
                           "writable by every user, so no library in it is loaded\n")
