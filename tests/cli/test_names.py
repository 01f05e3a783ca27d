"""File names in every script, through every command: names are UTF-8 by
default whatever the locale, and a name with bytes that are not UTF-8 (a file
from an old disk) is still found, shown with "\\xNN" escapes, and opens."""

import json
import os
import re

import pytest

from conftest import sound_server_answers
from media import make_mp3, need

# Each name as the bytes the file system holds.
NAMES = {
    "latin1": "Café Müller".encode(),
    "cyrillic": "Песня".encode(),
    "greek": "Ωμέγα".encode(),
    "japanese": "夜の歌".encode(),
    "arabic": "أغنية".encode(),
    "emoji": "🎵 tune".encode(),
    "decomposed": "Cafe\u0301".encode(),  # e + combining acute, as macOS writes it
    "stray": b"old \xe9\xff disk",  # Latin-1 bytes copied from a FAT disk
}

# A locale that says UTF-8, and the C locale of a service or a cron job: the
# results are the same.
LOCALES = {"utf8": {"LANG": "C.UTF-8"}, "c": {"LC_ALL": "C"}}


def printable(raw):
    """A name as the commands show it: UTF-8, each stray byte as \\xNN."""
    shown = raw.decode("utf-8", "surrogateescape")
    return re.sub("[\udc80-\udcff]", lambda m: f"\\x{ord(m.group()) - 0xDC00:02X}", shown)


def path_of(folder, raw, suffix):
    return folder / os.fsdecode(raw + suffix.encode())


@pytest.fixture(params=sorted(LOCALES))
def command(request, tunebrix):
    for variable in ("LANG", "LC_ALL", "LC_CTYPE", "TUNEBRIX_CODEPAGE", "TUNEBRIX_TAG_CODEPAGE"):
        tunebrix.env.pop(variable, None)
    tunebrix.env.update(LOCALES[request.param])
    return tunebrix


@pytest.fixture(scope="module")
def tone(tmp_path_factory):
    return make_mp3(tmp_path_factory.mktemp("tone") / "tone.mp3", seconds=0.3).read_bytes()


@pytest.fixture
def music(tmp_path, tone):
    """The folder "music" with one MP3 file under each name."""
    folder = tmp_path / "music"
    folder.mkdir()
    files = {}
    for key, raw in NAMES.items():
        files[key] = path_of(folder, raw, ".mp3")
        files[key].write_bytes(tone)
    return files


def shown(path):
    return printable(os.fsencode(path))


def test_info_opens_every_name(command, music):
    paths = list(music.values())
    proc = command.run("info", "--json", *paths)
    assert proc.returncode == 0, proc.stderr
    listing = json.loads(proc.stdout)
    assert [entry["path"] for entry in listing] == [shown(p) for p in paths]
    assert all(entry["length_ms"] > 0 for entry in listing), listing
    text = command.run("info", *paths)
    assert text.returncode == 0, text.stderr
    headings = [line for line in text.stdout.splitlines() if line and not line.startswith(" ")]
    assert headings == [shown(p) for p in paths]
    assert "\\xE9\\xFF" in shown(music["stray"])


def test_find_lists_every_name_exactly(command, music, tmp_path):
    proc = command.run("find", "--json", tmp_path / "music")
    assert proc.returncode == 0, proc.stderr
    assert sorted(json.loads(proc.stdout)["files"]) == sorted(shown(p) for p in music.values())
    text = command.run("find", tmp_path / "music")
    assert sorted(text.stdout.splitlines()) == sorted(shown(p) for p in music.values())


def test_convert_to_a_wav_named_in_another_script(command, music, tmp_path):
    keys = list(NAMES)
    for key, other in zip(keys, keys[1:] + keys[:1]):
        wav = path_of(tmp_path, NAMES[other], ".wav")
        proc = command.run("convert", music[key], wav)
        assert proc.returncode == 0, (key, proc.stderr)
        assert proc.stdout == f"wrote {shown(wav)}\n"
        assert wav.stat().st_size > 44 * 10, key


def test_tag_writes_every_name(command, music):
    for key, path in music.items():
        proc = command.run("tag", path, "--title", "Tone", "--artist", "Osc")
        assert proc.returncode == 0, (key, proc.stderr)
        assert proc.stdout.splitlines()[:3] == [shown(path), "  title:     Tone",
                                                "  artist:    Osc"]
        tag = path.read_bytes()[-128:]
        assert tag[:3] == b"TAG" and tag[3:7] == b"Tone", key


@pytest.fixture
def sound_server():
    need("pactl")
    if not sound_server_answers():
        pytest.skip("no PulseAudio server (PULSE_SERVER) answers")


def test_a_playlist_and_a_folder_play_every_name(command, music, tmp_path, sound_server):
    # Relative UTF-8 entries; the stray bytes as a file: URL, which keeps any byte.
    playlist = tmp_path / "list.m3u8"
    lines = ["#EXTM3U"] + [f"music/{os.fsdecode(NAMES[key])}.mp3" for key in NAMES
                           if key != "stray"] + [music["stray"].as_uri()]
    playlist.write_text("\n".join(lines) + "\n", encoding="utf-8")
    proc = command.run("play", playlist, timeout=60)
    assert proc.returncode == 0, proc.stderr
    played = [line.removeprefix("playing ") for line in proc.stdout.splitlines()
              if line.startswith("playing ")]
    assert played == [shown(p) for p in music.values()]
    folder = command.run("play", tmp_path / "music", timeout=60)
    assert folder.returncode == 0, folder.stderr
    assert folder.stdout.count("finished ") == len(NAMES)


# The old behaviour, kept by TUNEBRIX_CODEPAGE=1252: a name outside 1252 is
# refused with the reason and what to set, in text and in JSON.
def test_names_outside_1252_are_refused_with_the_hint(tunebrix, music):
    tunebrix.env["TUNEBRIX_CODEPAGE"] = "1252"
    hint = ("the name holds characters that the ANSI code page 1252 cannot represent "
            "(without TUNEBRIX_CODEPAGE, or with 65001, names pass as UTF-8)")
    latin = tunebrix.run("info", music["latin1"])
    assert latin.returncode == 0, latin.stderr
    for key in ("cyrillic", "greek", "japanese", "arabic", "emoji", "decomposed", "stray"):
        proc = tunebrix.run("info", "--json", music[key])
        assert proc.returncode == 1, key
        assert proc.stderr == (f"tunebrix: error: 22001: Invalid MP3 file: {shown(music[key])}; "
                               f"{hint}\n"), key
        assert json.loads(proc.stdout) == [
            {"path": shown(music[key]),
             "error": {"code": 22001, "message": "Invalid MP3 file", "hint": hint}}], key
