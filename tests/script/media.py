"""MP3 files for the tests, made with sox and lame, and the reference decode
of mpg123."""

import shutil
import subprocess
import wave

import pytest


def need(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        pytest.skip("not installed: " + ", ".join(missing))


def make_mp3(path, seconds=2.0, rate=44100, channels=2, lame_args=("-b", "128"), tag=None):
    """A tone (a chord on two channels) encoded with lame; tag: dict of title/artist/..."""
    need("sox", "lame")
    source = path.with_suffix(".src.wav")
    synth = ["synth", str(seconds), "sine", "440"]
    if channels == 2:
        synth += ["sine", "660"]
    subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), str(source), *synth,
                    "vol", "0.5"], check=True)
    args = ["lame", "--quiet", *lame_args]
    if tag:
        args += ["--id3v1-only", "--tt", tag.get("title", ""), "--ta", tag.get("artist", "")]
    subprocess.run([*args, str(source), str(path)], check=True)
    source.unlink()
    return path


def mpg123_samples(mp3, start_ms=None, stop_ms=None):
    """The samples mpg123 decodes (whole file), as bytes and its format."""
    need("mpg123")
    out = mp3.with_suffix(".ref.wav")
    subprocess.run(["mpg123", "-q", "-w", str(out), str(mp3)], check=True)
    return wav_samples(out)


def wav_samples(path):
    with wave.open(str(path), "rb") as w:
        return w.readframes(w.getnframes()), w.getframerate(), w.getnchannels(), w.getsampwidth()
