"""tunebrix convert FILE... --into DIR: many files at once, each WAV what
mpg123 -w decodes, failures and Ctrl-C handled per file."""

import os
import signal
import struct

import pytest
from media import make_mp3, mpg123_samples, wav_samples

# Rates, channels, layers of MPEG-1 and MPEG-2, bit rate modes.
FORMATS = [
    ("vbr44", dict(seconds=2.0, lame_args=("-V", "2"))),
    ("cbr22mono", dict(seconds=1.5, rate=22050, channels=1, lame_args=("-b", "64"))),
    ("cbr48", dict(seconds=1.0, rate=48000, lame_args=("-b", "192"))),
    ("abr32", dict(seconds=2.5, rate=32000, lame_args=("--abr", "96"))),
    ("mpeg2_16mono", dict(seconds=1.2, rate=16000, channels=1, lame_args=("-b", "32"))),
]


def header_sizes(path):
    """(RIFF size, data size, file size) of a 44-byte canonical WAV header."""
    data = path.read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE" and data[36:40] == b"data"
    riff, = struct.unpack_from("<I", data, 4)
    size, = struct.unpack_from("<I", data, 40)
    return riff, size, len(data)


def test_every_wav_is_what_mpg123_decodes_whatever_the_jobs(tunebrix, tmp_path):
    mp3s = [make_mp3(tmp_path / f"{name}.mp3", **args) for name, args in FORMATS]
    outputs = {}
    for jobs in ("1", "3"):
        into = tmp_path / f"j{jobs}"
        proc = tunebrix.run("convert", *[m.name for m in mp3s], "--into", into.name, "-j", jobs)
        assert proc.returncode == 0, proc.stderr
        assert proc.stderr == ""
        wavs = [into / (m.stem + ".wav") for m in mp3s]
        # One line per file, in the order they finish.
        assert sorted(proc.stdout.splitlines()) == sorted(f"wrote {w}" for w in wavs)
        assert sorted(into.iterdir()) == sorted(wavs)
        for mp3, wav in zip(mp3s, wavs):
            assert wav_samples(wav) == mpg123_samples(mp3), (jobs, wav.name)
        outputs[jobs] = [w.read_bytes() for w in wavs]
    assert outputs["1"] == outputs["3"]


def test_a_failing_file_is_named_and_the_others_are_written(tunebrix, tmp_path):
    good = [make_mp3(tmp_path / f"good{i}.mp3", seconds=1.0) for i in range(3)]
    text = tmp_path / "notes.mp3"
    text.write_text("not audio\n" * 500)
    missing = tmp_path / "gone.mp3"
    files = [good[0], text, good[1], missing, good[2]]
    proc = tunebrix.run("convert", *files, "--into", "out", "-j", "2")
    assert proc.returncode == 1
    out = tmp_path / "out"
    for mp3 in good:
        assert wav_samples(out / (mp3.stem + ".wav")) == mpg123_samples(mp3)
    assert not (out / "notes.wav").exists() and not (out / "gone.wav").exists()
    errors = proc.stderr.splitlines()
    assert (f"tunebrix: error: 22001: Invalid MP3 file: {text}; the file holds no MPEG audio "
            "that can be played") in errors
    assert f"tunebrix: error: 22001: Invalid MP3 file: {missing}; the file does not exist" in errors
    # The summary comes last and names the failures in the order given.
    assert errors[-1] == f"tunebrix: error: 2 of 5 files were not converted: {text}, {missing}"
    assert len(errors) == 3


@pytest.mark.parametrize("args, message", [
    (("a.mp3", "sub/a.mp3"), "{d}/a.mp3 and {d}/sub/a.mp3 would both be written to {d}/out/a.wav"),
    (("a.mp3", "b.mp3", "./a.mp3"), "{d}/a.mp3 is given twice"),
    (("a.mp3", "a.MP3"), "{d}/a.mp3 and {d}/a.MP3 would both be written to {d}/out/a.wav"),
    (("a.mp3", "-j", "0"), "--jobs: Value 0 not in range 1 to 256"),
])
def test_usage_errors_write_nothing(tunebrix, tmp_path, args, message):
    mp3 = make_mp3(tmp_path / "a.mp3", seconds=0.5)
    (tmp_path / "sub").mkdir()
    for copy in (tmp_path / "sub" / "a.mp3", tmp_path / "b.mp3", tmp_path / "a.MP3"):
        copy.write_bytes(mp3.read_bytes())
    proc = tunebrix.run("convert", *args, "--into", "out")
    assert proc.returncode == 2
    assert message.format(d=tmp_path) in proc.stderr
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("sig, status", [(signal.SIGINT, 130), (signal.SIGTERM, 143)])
def test_a_signal_stops_every_conversion_and_leaves_valid_wavs(tunebrix, tmp_path, sig, status):
    long = make_mp3(tmp_path / "long.mp3", seconds=60.0)
    names = [f"part{i:02}.mp3" for i in range(12)]
    for name in names:
        os.link(long, tmp_path / name)
    proc = tunebrix.start("convert", *names, "--into", "out", "-j", "2")
    # Once a file is written the batch is under way, with files left to start.
    first = proc.stdout.readline()
    assert first.startswith("wrote "), proc.stderr.read()
    proc.send_signal(sig)
    rest, errors = proc.communicate(timeout=60)
    assert proc.returncode == status, errors
    written = [first.split()[1]] + [line.split()[1] for line in rest.splitlines()]
    assert len(written) < len(names)
    # The signal may land while a file converts (it is stopped, and said so)
    # or between two files (nothing to stop): either way nothing new starts.
    stopped = [line for line in errors.splitlines() if "conversion stopped" in line]
    whole, _, _, _ = mpg123_samples(long)
    for wav in (tmp_path / "out").iterdir():
        riff, data, size = header_sizes(wav)
        assert data == size - 44 and riff == size - 8, wav.name
        assert data % 4 == 0, wav.name
        if str(wav) in written:
            assert wav_samples(wav)[0] == whole, wav.name
        else:
            # A stopped file holds the start of the decode, and is named.
            assert any(wav.name in line for line in stopped), (wav.name, errors)
            assert whole.startswith(wav.read_bytes()[44:]), wav.name
