"""Opening, converting and playing real MP3 files through the control."""

import os
import subprocess

import pytest

from conftest import PrivateServer, creation_events
from media import make_mp3, mpg123_samples, need, wav_samples

INVALID = {"event": "ReturnError", "args": [{"i4": 22001}, {"bstr": "Invalid MP3 file"}]}


def opened(script, path, *more):
    answers = script.run({"op": "create"}, {"op": "call", "name": "MP3Open", "args": [str(path)]},
                         *more)
    assert creation_events(answers[0]) == [], "the engine must load for these tests"
    return answers


@pytest.mark.parametrize("rate,channels,lame_args,layer_mode", [
    (44100, 2, ("-b", "128", "-m", "s"), "Stereo"),
    (44100, 2, ("-b", "128", "-m", "j"), "Joint Stereo"),
    (48000, 2, ("-V", "2"), "Joint Stereo"),
    (22050, 1, ("-b", "64", "-m", "m"), "Mono"),
])
def test_facts_of_files_made_by_lame(script, tmp_path, rate, channels, lame_args, layer_mode):
    mp3 = make_mp3(tmp_path / "a.mp3", seconds=3.5, rate=rate, channels=channels, lame_args=lame_args)
    samples, ref_rate, ref_channels, width = mpg123_samples(mp3)
    expected_ms = len(samples) // (ref_channels * width) * 1000 // ref_rate
    answers = opened(script, mp3,
                     *({"op": "get", "name": n} for n in (
                         "MP3GetLength", "MP3GetFrequency", "MP3GetBitrate", "MP3GetLayer",
                         "MP3GetStereoMode", "MP3Seekable", "MP3GetTimeLength", "MP3HasTaggedInfo")))
    assert answers[1] == {"ok": True, "byref": [{"bstr": str(mp3)}]}
    values = [a["value"] for a in answers[2:]]
    assert abs(values[0]["i4"] - expected_ms) <= 1
    assert values[1] == {"i4": rate}
    assert values[2]["i4"] > 0
    assert values[3] == {"i2": 3}
    assert values[4] == {"bstr": layer_mode}
    assert values[5] == {"bool": True}
    assert round(values[6]["date"] * 86400) == round(expected_ms / 1000)
    assert values[7] == {"bool": False}


def test_tag_of_the_opened_file(script, tmp_path):
    mp3 = make_mp3(tmp_path / "t.mp3", tag={"title": "Evening", "artist": "Synth"})
    answers = opened(script, mp3, {"op": "get", "name": "MP3Title"},
                     {"op": "get", "name": "MP3Album"}, {"op": "get", "name": "MP3HasTaggedInfo"})
    # lame fills the rest of a field with NUL bytes, which stay part of the text.
    assert answers[2]["value"]["bstr"].rstrip("\0") == "Evening"
    assert answers[3]["value"] == {"bstr": "\0" * 30}  # NULs are not blanks
    assert answers[4]["value"] == {"bool": True}


def convert(script, mp3, wav, *range_ops):
    return opened(script, mp3,
                  {"op": "put", "name": "MP3SetOutputDevice", "value": {"i4": 2}},
                  {"op": "put", "name": "MP3OutputPath", "value": str(wav)},
                  *range_ops,
                  {"op": "call", "name": "MP3Play"},
                  {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000},
                  {"op": "get", "name": "MP3GetPlayerMode"},
                  {"op": "pump", "ms": 400},
                  {"op": "get", "name": "MP3GetPlayerMode"},
                  {"op": "get", "name": "MP3GetTimeLength"})


def test_conversion_matches_mpg123_and_finishes(script, tmp_path):
    mp3 = make_mp3(tmp_path / "c.mp3", seconds=2.5, lame_args=("-V", "2"))
    wav = tmp_path / "out.wav"
    answers = convert(script, mp3, wav)
    finished = answers[-5]
    assert finished["ok"]
    assert finished["events"] == [{"event": "PlayFinished"}, {"event": "PlaymodeChanged"}]
    assert answers[-4]["value"] == {"i2": 2}   # the poll ends with the mode it read
    assert answers[-2]["value"] == {"i2": 1}   # and the engine is back at "open"
    assert answers[-1]["value"] == {"date": 0.0}
    # Every sample, the first millisecond too.
    samples, rate, channels, width = wav_samples(wav)
    whole, ref_rate, ref_channels, ref_width = mpg123_samples(mp3)
    assert (rate, channels, width) == (ref_rate, ref_channels, ref_width)
    assert samples == whole


# A file cut mid-frame (a download that stopped): the length is what decodes,
# to the millisecond of mpg123's decode, and the conversion holds the same
# samples.
@pytest.mark.parametrize("cut_bytes", [1, 150, 400])
def test_length_of_a_file_cut_short_is_what_decodes(script, tmp_path, cut_bytes):
    whole_mp3 = make_mp3(tmp_path / "whole.mp3", seconds=5.0)
    mp3 = tmp_path / "cut.mp3"
    mp3.write_bytes(whole_mp3.read_bytes()[:-cut_bytes])
    wav = tmp_path / "cut.wav"
    answers = convert(script, mp3, wav, {"op": "get", "name": "MP3GetLength"})
    reference, rate, channels, width = mpg123_samples(mp3)
    frame = channels * width
    assert answers[4]["value"] == {"i4": len(reference) // frame * 1000 // rate}
    samples, _, _, _ = wav_samples(wav)
    assert samples == reference


# A stop of 0 plays from the start to the end: a host that asks for 2 s to the
# end never hears the first 2 s.
@pytest.mark.parametrize("start_ms,stop_ms", [(500, 1500), (2000, 0)])
def test_conversion_of_a_range_in_milliseconds(script, tmp_path, start_ms, stop_ms):
    mp3 = make_mp3(tmp_path / "r.mp3", seconds=3.0)
    wav = tmp_path / "range.wav"
    convert(script, mp3, wav,
            {"op": "put", "name": "MP3PlayLong", "value": {"bool": True}},
            {"op": "put", "name": "MP3PlayStartPosition", "value": {"i4": start_ms}},
            {"op": "put", "name": "MP3PlayStopPosition", "value": {"i4": stop_ms}})
    samples, rate, channels, width = wav_samples(wav)
    whole, _, _, _ = mpg123_samples(mp3)
    frame = channels * width
    start = start_ms * rate // 1000 * frame
    stop = stop_ms * rate // 1000 * frame if stop_ms else len(whole)
    assert samples == whole[start:stop]


def test_conversion_of_a_range_of_times(script, tmp_path):
    mp3 = make_mp3(tmp_path / "t.mp3", seconds=3.0)
    wav = tmp_path / "times.wav"
    convert(script, mp3, wav,
            {"op": "put", "name": "MP3PlayStartPositionTime", "value": {"time": "00:00:01"}},
            {"op": "put", "name": "MP3PlayStopPositionTime", "value": {"time": "00:00:02"}})
    samples, rate, channels, width = wav_samples(wav)
    assert len(samples) == rate * channels * width


REASONS = {"missing": "does not exist", "directory": "is a directory", "hidden": "hidden",
           "text": "no MPEG audio", "unrepresentable": "code page 1252 cannot represent"}


@pytest.mark.parametrize("kind", ["missing", "directory", "hidden", "text", "unrepresentable"])
def test_files_that_do_not_open(script, tmp_path, kind):
    path = {
        "missing": tmp_path / "missing.mp3",
        "directory": tmp_path / "folder.mp3",
        "hidden": tmp_path / "hidden.mp3",
        "text": tmp_path / "notes.mp3",
        "unrepresentable": tmp_path / "\u4e2d\u6587.mp3",
    }[kind]
    if kind == "directory":
        path.mkdir()
    elif kind == "hidden":
        make_mp3(path)
        os.setxattr(path, "user.DOSATTRIB", b"0x2")
    elif kind == "text":
        path.write_text("just some words\n" * 200)
    elif kind == "unrepresentable":
        make_mp3(path)
        script.env["TUNEBRIX_CODEPAGE"] = "1252"  # names are UTF-8 unless set otherwise
    answers = opened(script, path, {"op": "get", "name": "MP3Title"},
                     {"op": "get", "name": "MP3GetLength"})
    # The control's report, and beside it the file and why, for the host.
    [event] = answers[1]["events"]
    assert {k: event[k] for k in ("event", "args")} == INVALID
    assert event["file"] == str(path)
    assert REASONS[kind] in event["reason"], event["reason"]
    assert answers[2]["value"] == {"bstr": "No information"}
    assert answers[3]["value"] == {"i4": 0}


def test_playback_into_the_sound_server(script, tmp_path):
    """Positions and slider move while playing, stand still while paused, and
    jump with a seek; the end comes with PlayFinished."""
    need("pactl")
    if subprocess.run(["pactl", "info"], capture_output=True).returncode != 0:
        pytest.skip("no PulseAudio server (PULSE_SERVER) answers")
    mp3 = make_mp3(tmp_path / "p.mp3", seconds=4.0)
    pos = {"op": "get", "name": "MP3GetCurrentPos"}
    # An idle null sink has rendered up to two seconds ahead, and a new stream
    # is heard only after that: the first pump leaves room for it.
    answers = opened(script, mp3,
                     {"op": "call", "name": "MP3Play"},
                     {"op": "pump", "ms": 2500}, pos,
                     {"op": "get", "name": "MP3GetSliderPosition"},
                     {"op": "call", "name": "MP3Pause"},
                     {"op": "pump", "ms": 800}, pos,
                     {"op": "pump", "ms": 400}, pos,
                     {"op": "call", "name": "MP3Pause"},
                     {"op": "call", "name": "MP3Seek", "args": [{"i4": 3000}]},
                     {"op": "pump", "ms": 450}, pos,
                     {"op": "wait", "event": "PlayFinished", "timeout_ms": 5000})
    playing = answers[4]["value"]["i4"]
    assert 300 <= playing <= 2600
    assert playing * 100 // 4000 - 1 <= answers[5]["value"]["i4"] <= playing * 100 // 4000 + 1
    paused_a, paused_b = answers[8]["value"]["i4"], answers[10]["value"]["i4"]
    assert paused_a == paused_b
    assert answers[12]["byref"] == [{"i4": 3000}]
    assert answers[14]["value"]["i4"] >= 3000
    assert answers[15]["ok"]


def test_position_waits_for_a_server_that_has_not_started_taking_the_stream(script, tmp_path):
    """A fresh null sink has rendered up to two seconds ahead, so the first stream
    played into it waits before anything is heard: the position stays at the start
    until then and, once it moves, moves at every poll."""
    need("pactl")
    server = PrivateServer(tmp_path / "server")
    address = server.start()
    try:
        script.env["PULSE_SERVER"] = address
        # Longer than the ten pumps, so that no reading comes after the end.
        mp3 = make_mp3(tmp_path / "p.mp3", seconds=6.0)
        polls = [op for _ in range(10) for op in (
            {"op": "pump", "ms": 500}, {"op": "get", "name": "MP3GetCurrentPos"})]
        answers = opened(script, mp3, {"op": "call", "name": "MP3Play"}, *polls)
    finally:
        server.stop()
    assert answers[2]["ok"] and answers[2].get("events", []) == []
    positions = [a["value"]["i4"] for a in answers[3:] if "value" in a]
    first_moved = next((i for i, p in enumerate(positions) if p > 0), None)
    assert first_moved is not None, positions
    assert positions[:first_moved] == [0] * first_moved, positions
    # Each pump holds at least one poll; the last readings may stand at the end.
    moving = positions[first_moved:]
    assert all(b > a for a, b in zip(moving, moving[1:]) if b < max(positions)), positions
