"""Poll events through the host: wait, handlers, and the answer of the poll that raised them.

Needs a working engine; skips where creation reports that it has none.
"""

import subprocess

import pytest

from conftest import CREATION_FAILED

PLAY_FINISHED = {"event": "PlayFinished"}
MODE_CHANGED = {"event": "PlaymodeChanged"}


@pytest.fixture
def tone(tmp_path):
    wav = tmp_path / "tone.wav"
    mp3 = tmp_path / "tone.mp3"
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav),
                    "synth", "1.0", "sine", "440"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(mp3)], check=True)
    return mp3


def play_to_file(script, tone, tmp_path, *handlers):
    answers = script.run(
        {"op": "create"},
        {"op": "call", "name": "MP3Open", "args": [str(tone)]},
        {"op": "put", "name": "MP3SetOutputDevice", "value": {"i4": 2}},
        {"op": "put", "name": "MP3OutputPath", "value": str(tmp_path / "out.wav")},
        *handlers,
        {"op": "call", "name": "MP3Play"},
        {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000},
        {"op": "get", "name": "MP3GetPlayerMode"})
    if CREATION_FAILED in answers[0].get("events", []):
        pytest.skip("no working engine: " + str(answers[0]))
    assert "events" not in answers[1], answers[1]
    return answers


def test_wait_holds_every_event_of_the_poll_that_finished(script, tone, tmp_path):
    answers = play_to_file(script, tone, tmp_path)
    wait = answers[-2]
    assert wait["ok"] is True
    # The poll raises PlayFinished, then PlaymodeChanged; wait returns after both.
    assert wait["events"][-2:] == [PLAY_FINISHED, MODE_CHANGED]
    assert (tmp_path / "out.wav").stat().st_size > 44


def test_handler_runs_inside_the_poll_before_its_mode_comparison(script, tone, tmp_path):
    answers = play_to_file(
        script, tone, tmp_path,
        {"op": "on", "event": "PlayFinished", "do": [{"op": "get", "name": "MP3GetPlayerMode"}]},
        {"op": "on", "event": "PlaymodeChanged", "do": [{"op": "typelib"}]})
    wait = answers[-2]
    finished = [h for h in wait["handler_results"] if h["event"] == PLAY_FINISHED]
    assert len(finished) == 1
    assert finished[0]["results"][0]["ok"] is True
    assert [h["event"] for h in wait["handler_results"]][-2:] == [PLAY_FINISHED, MODE_CHANGED]
