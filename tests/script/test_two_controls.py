"""Two controls in one host process: each plays its own file into its own WAV
at the same time, both WAVs are what mpg123 decodes, and each goes on working
after the other is destroyed."""

from conftest import creation_events
from media import make_mp3, mpg123_samples, wav_samples


def call(name, *args, instance):
    return {"op": "call", "name": name, "args": [str(a) for a in args], "instance": instance}


def put(name, value, instance):
    return {"op": "put", "name": name, "value": value, "instance": instance}


def converting(instance, mp3, wav):
    return [call("MP3Open", mp3, instance=instance),
            put("MP3SetOutputDevice", {"i4": 2}, instance),
            put("MP3OutputPath", str(wav), instance)]


def test_two_controls_convert_at_once_and_outlive_each_other(script, tmp_path):
    first = make_mp3(tmp_path / "first.mp3", seconds=6.0, lame_args=("-V", "2"))
    second = make_mp3(tmp_path / "second.mp3", seconds=5.0, rate=22050, channels=1,
                      lame_args=("-b", "64"))
    answers = script.run(
        {"op": "create", "instance": "a"}, {"op": "create", "instance": "b"},
        *converting("a", first, tmp_path / "first.wav"),
        *converting("b", second, tmp_path / "second.wav"),
        call("MP3Play", instance="a"), call("MP3Play", instance="b"),
        {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000, "instance": "a"},
        {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000, "instance": "b"},
        {"op": "destroy", "instance": "a"},
        # The one left opens, plays and closes as before.
        *converting("b", first, tmp_path / "again.wav"),
        call("MP3Play", instance="b"),
        {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000, "instance": "b"},
        call("MP3Close", instance="b"),
        {"op": "destroy", "instance": "b"})
    assert creation_events(answers[0]) == [] and creation_events(answers[1]) == []
    failures = [a for a in answers if not a.get("ok", True)
                or any(e.get("event") == "ReturnError" for e in a.get("events", []))]
    assert failures == []
    for mp3, wav in ((first, "first.wav"), (second, "second.wav"), (first, "again.wav")):
        assert wav_samples(tmp_path / wav) == mpg123_samples(mp3), wav
