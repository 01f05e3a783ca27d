"""Poll events through the host: wait, handlers, and the answer of the poll that raised them.

Needs a working engine; skips where creation reports that it has none.
"""

import json
import resource
import signal
import subprocess

import pytest

from conftest import CREATION_FAILED, TUNEBRIX

PLAY_FINISHED = {"event": "PlayFinished"}
MODE_CHANGED = {"event": "PlaymodeChanged"}
CANNOT_PLAY = {"event": "ReturnError", "args": [{"i4": 22003}, {"bstr": "Can not play MP3 file"}]}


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


def limit_files_to(size):
    """For the child: it cannot grow a file past `size` bytes; a write beyond
    fails (EFBIG), as on a full disk."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (size, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    return limit


def test_a_play_that_cannot_write_its_file_reports_22003_before_it_finishes(script, tone,
                                                                           tmp_path):
    before = tone.read_bytes()
    refused = script.run(
        {"op": "create"},
        {"op": "call", "name": "MP3Open", "args": [str(tone)]},
        {"op": "put", "name": "MP3SetOutputDevice", "value": {"i4": 2}},
        {"op": "put", "name": "MP3OutputPath", "value": str(tone)},
        {"op": "call", "name": "MP3Play"})
    if CREATION_FAILED in refused[0].get("events", []):
        pytest.skip("no working engine: " + str(refused[0]))
    assert refused[-1]["events"] == [CANNOT_PLAY], "the MP3 is not its own WAV file"
    assert tone.read_bytes() == before

    ops = [{"op": "call", "name": "MP3Open", "args": [str(tone)]},
           {"op": "put", "name": "MP3SetOutputDevice", "value": {"i4": 2}},
           {"op": "put", "name": "MP3OutputPath", "value": str(tmp_path / "out.wav")},
           {"op": "call", "name": "MP3Play"},
           {"op": "wait", "event": "PlayFinished", "timeout_ms": 20000}]
    # The second's WAV file is 176,444 bytes.
    proc = subprocess.run([TUNEBRIX, "script"], capture_output=True, text=True, env=script.env,
                          input="".join(json.dumps(op) + "\n" for op in [{"op": "create"}, *ops]),
                          preexec_fn=limit_files_to(100_000), timeout=60)
    assert proc.returncode == 0, proc.stderr
    wait = json.loads(proc.stdout.splitlines()[-1])
    assert wait["ok"] is True
    assert wait["events"][-3:] == [CANNOT_PLAY, PLAY_FINISHED, MODE_CHANGED]
