"""Tag writing, the file search and the volumes through the script host."""

import pathlib
import subprocess

import pytest

from conftest import creation_events
from media import make_mp3, need


def created(script, *ops):
    answers = script.run({"op": "create"}, *ops)
    assert creation_events(answers[0]) == []
    return answers[1:]


def test_setters_cut_by_reference_and_mutagen_reads_the_tag(script, tmp_path):
    pytest.importorskip("mutagen")
    from mutagen.id3 import ID3
    mp3 = make_mp3(tmp_path / "s.mp3")
    before = mp3.read_bytes()
    answers = created(script,
                      {"op": "call", "name": "MP3SetTitle", "args": [str(mp3), "T" * 40]},
                      {"op": "call", "name": "MP3SetInterpret", "args": [str(mp3), "Artist"]},
                      {"op": "call", "name": "MP3SetYear", "args": [str(mp3), "20245"]},
                      {"op": "call", "name": "MP3Open", "args": [str(mp3)]},
                      {"op": "get", "name": "MP3Title"}, {"op": "get", "name": "MP3Year"})
    assert answers[0]["byref"] == [{"bstr": str(mp3)}, {"bstr": "T" * 30}]
    assert answers[2]["byref"][1] == {"bstr": "2024"}
    assert answers[4]["value"] == {"bstr": "T" * 30}
    assert answers[5]["value"] == {"bstr": "2024"}
    after = mp3.read_bytes()
    assert len(after) == len(before) + 128 and after[:len(before)] == before
    tag = ID3(str(mp3))  # mutagen reads the ID3v1 tag into ID3 frames
    assert str(tag["TIT2"]) == "T" * 30 and str(tag["TPE1"]) == "Artist"


def test_eraser_and_failures(script, tmp_path):
    mp3 = make_mp3(tmp_path / "e.mp3", tag={"title": "Gone"})
    short = tmp_path / "short.mp3"
    short.write_bytes(b"\xff" * 900)
    answers = created(script,
                      {"op": "call", "name": "MP3DeleteAllTags", "args": [str(mp3)]},
                      {"op": "call", "name": "MP3Open", "args": [str(mp3)]},
                      {"op": "get", "name": "MP3Title"}, {"op": "get", "name": "MP3HasTaggedInfo"},
                      {"op": "call", "name": "MP3SetTitle", "args": [str(short), "x"]},
                      {"op": "call", "name": "MP3DeleteAllTags", "args": [str(tmp_path / "none.mp3")]})
    assert answers[0] == {"ok": True, "byref": [{"bstr": str(mp3)}]}
    assert answers[2]["value"] == {"bstr": "No information"}
    assert answers[3]["value"] == {"bool": True}
    assert answers[4]["events"] == [
        {"event": "ReturnError", "args": [{"i4": 22011}, {"bstr": "Unable to set tag"}]}]
    assert answers[5]["events"] == [
        {"event": "ReturnError", "args": [{"i4": 22010}, {"bstr": "Unable to delete tags"}]}]
    assert short.read_bytes() == b"\xff" * 900


def test_search_lists_mp3_files_and_writes_the_backslash_back(script, tmp_path):
    music = tmp_path / "Music"
    (music / "sub" / "x.mp3").mkdir(parents=True)
    (music / ".hidden").mkdir()
    for name in ["a.MP3", "sub/b.mp3", "sub/x.mp3/c.Mp3", ".hidden/d.mp3", "e.mp3.bak"]:
        (music / name).write_bytes(b"")
    answers = created(script, {"op": "call", "name": "MP3GetAllFiles", "args": [str(music)]})
    found = answers[0]["value"]["collection"]
    assert answers[0]["byref"] == [{"bstr": str(music) + "\\"}]
    prefix = str(music) + "\\"
    assert sorted(item["bstr"] for item in found) == sorted(
        [prefix + "a.MP3", prefix + "sub\\b.mp3", prefix + "sub\\x.mp3\\c.Mp3"])


def test_cancel_from_a_posted_message_during_a_search(script, tmp_path):
    root = tmp_path / "tree"
    for i in range(300):
        (root / f"d{i:03}").mkdir(parents=True)
        (root / f"d{i:03}" / "song.mp3").write_bytes(b"")
    answers = created(script,
                      {"op": "post", "after_ms": 0, "do": [{"op": "call", "name": "MP3CancelSearch"}]},
                      {"op": "call", "name": "MP3GetAllFiles", "args": [str(root)]},
                      {"op": "call", "name": "MP3GetAllFiles", "args": [str(root)]})
    assert len(answers[1]["value"]["collection"]) < 300
    assert len(answers[2]["value"]["collection"]) == 300


def test_volumes_against_the_sound_server(script):
    need("pactl")
    if subprocess.run(["pactl", "info"], capture_output=True).returncode != 0:
        pytest.skip("no PulseAudio server (PULSE_SERVER) answers")
    answers = created(script,
                      {"op": "get", "name": "MP3IsSpeakerControlAvailable"},
                      {"op": "get", "name": "MP3IsPeakmeterAvailable"},
                      {"op": "call", "name": "MP3SetWaveVolume", "args": [{"i2": 150}, {"i2": -20}]},
                      {"op": "get", "name": "MP3GetWaveVolumeLeft"},
                      {"op": "get", "name": "MP3GetWaveVolumeRight"},
                      {"op": "call", "name": "MP3SetSpeakerVolume", "args": [33]},
                      {"op": "call", "name": "MP3GetVolume"},
                      {"op": "call", "name": "MP3SetSpeakerVolume", "args": [100]})
    assert answers[0]["value"] == {"bool": True}
    assert answers[1]["value"] == {"bool": True}
    assert answers[2]["byref"] == [{"i2": 100}, {"i2": 0}]
    assert answers[3]["value"] == {"i4": 50}
    assert answers[4]["value"] == {"i4": 0}
    assert answers[5]["byref"] == [{"i4": 21627}]
    assert answers[6]["value"] == {"i4": 0}  # nothing plays
    sink = subprocess.run(["pactl", "get-sink-volume", "@DEFAULT_SINK@"], capture_output=True,
                          text=True).stdout
    assert "65536" in sink or "100%" in sink
