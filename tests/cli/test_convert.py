"""tunebrix convert: the WAV it writes is what mpg123 -w decodes."""

import os
import resource
import shutil
import signal
import struct
import subprocess
import time

import pytest
from conftest import TUNEBRIX
from media import make_mp3, mpg123_samples, wav_samples


def test_whole_file_matches_mpg123(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "c.mp3", seconds=2.5, lame_args=("-V", "2"))
    proc = tunebrix.run("convert", "c.mp3", "out.wav")
    assert proc.returncode == 0, proc.stderr
    wav = tmp_path / "out.wav"
    assert proc.stdout == f"wrote {wav}\n"
    samples, rate, channels, width = wav_samples(wav)
    whole, ref_rate, ref_channels, ref_width = mpg123_samples(mp3)
    assert (rate, channels, width) == (ref_rate, ref_channels, ref_width)
    # Every sample, the first millisecond too.
    assert samples == whole


def test_ranges_in_both_forms(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "r.mp3", seconds=3.0)
    whole, rate, channels, width = mpg123_samples(mp3)
    frame = channels * width
    for args, start_ms, stop_ms in [(("--from", "500", "--to", "1500"), 500, 1500),
                                    (("--from", "00:00:01"), 1000, None),
                                    (("--to", "0:00:02"), 0, 2000)]:
        wav = tmp_path / "range.wav"
        proc = tunebrix.run("convert", mp3, wav, *args)
        assert proc.returncode == 0, (args, proc.stderr)
        samples, _, _, _ = wav_samples(wav)
        stop = len(whole) if stop_ms is None else stop_ms * rate // 1000 * frame
        assert samples == whole[start_ms * rate // 1000 * frame:stop], args


def test_failures(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "f.mp3", seconds=1.0)
    beyond = tunebrix.run("convert", mp3, tmp_path / "x.wav", "--from", "5000")
    assert beyond.returncode == 2
    assert "nothing to play" in beyond.stderr
    unwritable = tunebrix.run("convert", mp3, tmp_path / "no-such-folder" / "x.wav")
    assert unwritable.returncode == 1
    # The control's code and text, then what went wrong in words a user can act on.
    wav = tmp_path / "no-such-folder" / "x.wav"
    assert unwritable.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; "
                                 f"the WAV file {wav} cannot be written "
                                 "(No such file or directory)\n")
    missing = tunebrix.run("convert", tmp_path / "none.mp3", tmp_path / "x.wav")
    assert missing.returncode == 1
    assert missing.stderr == (f"tunebrix: error: 22001: Invalid MP3 file: {tmp_path / 'none.mp3'}; "
                              "the file does not exist\n")
    folder = tunebrix.run("convert", tmp_path, tmp_path / "x.wav")
    assert folder.stderr.endswith("; it is a directory, not a file\n")
    text = tmp_path / "notes.mp3"
    text.write_text("not audio\n" * 500)
    noise = tunebrix.run("convert", text, tmp_path / "x.wav")
    assert noise.stderr.endswith("; the file holds no MPEG audio that can be played\n")
    assert not (tmp_path / "x.wav").exists()


# Names reach files through the ANSI code page, UTF-8 unless TUNEBRIX_CODEPAGE
# chooses another. Under 1252 a name it cannot carry would come out with "?"
# for its characters, so nothing is read or written under another name, and
# the message says why and what to set.
def test_names_the_code_page_cannot_carry(tunebrix, tmp_path):
    tunebrix.env["TUNEBRIX_CODEPAGE"] = "1252"
    mp3 = make_mp3(tmp_path / "f.mp3", seconds=1.0)
    hint = ("the name holds characters that the ANSI code page 1252 cannot represent "
            "(without TUNEBRIX_CODEPAGE, or with 65001, names pass as UTF-8)\n")
    wav = tmp_path / "\u65e5\u672c.wav"
    refused = tunebrix.run("convert", mp3, wav)
    assert refused.returncode == 1
    assert refused.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; "
                              f"the WAV file {wav} cannot be written: " + hint)
    assert sorted(p.name for p in tmp_path.iterdir() if p.suffix == ".wav") == []
    cjk = tmp_path / "\u65e5\u672c.mp3"
    cjk.write_bytes(mp3.read_bytes())
    unread = tunebrix.run("info", cjk)
    assert unread.returncode == 1
    assert unread.stderr == f"tunebrix: error: 22001: Invalid MP3 file: {cjk}; " + hint
    # Without the setting names are UTF-8, and both names pass.
    tunebrix.env.pop("TUNEBRIX_CODEPAGE")
    converted = tunebrix.run("convert", cjk, wav)
    assert converted.returncode == 0, converted.stderr
    assert wav.stat().st_size > 44


def test_a_file_of_length_zero_is_reported_not_waited_for(tunebrix, tmp_path):
    # Half a millisecond of audio: the length reads 0 and the control starts
    # no play for it, so no end would come.
    blip = make_mp3(tmp_path / "blip.mp3", seconds=0.0005)
    proc = tunebrix.run("convert", blip, tmp_path / "blip.wav", timeout=20)
    assert proc.returncode == 1
    assert proc.stderr == ("tunebrix: error: nothing to play: the file holds less than a "
                           f"millisecond of audio: {blip}\n")
    assert not (tmp_path / "blip.wav").exists()


# ---- faults met outside the happy path: the output is the input, the disk
# fills up, the conversion is killed.

SAME_FILE = "the WAV file would overwrite the MP3 it decodes"


def test_the_mp3_is_never_its_own_wav_file(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "song.mp3", seconds=1.0)
    before = mp3.read_bytes()
    (tmp_path / "symbolic.wav").symlink_to(mp3)
    os.link(mp3, tmp_path / "hard.wav")
    for out in ("song.mp3", "./song.mp3", "symbolic.wav", "hard.wav"):
        proc = tunebrix.run("convert", "song.mp3", out)
        assert proc.returncode == 1, out
        assert proc.stdout == "", out
        assert proc.stderr == f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; {SAME_FILE}\n"
        assert mp3.read_bytes() == before, out
    # The links are still links to the untouched MP3.
    assert (tmp_path / "hard.wav").read_bytes() == before
    assert os.readlink(tmp_path / "symbolic.wav") == str(mp3)


def header_sizes(path):
    """(RIFF size, data size, file size) of a 44-byte canonical WAV header."""
    data = path.read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE" and data[36:40] == b"data"
    riff, = struct.unpack_from("<I", data, 4)
    size, = struct.unpack_from("<I", data, 40)
    return riff, size, len(data)


def test_outputs_that_cannot_be_written_say_why(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "f.mp3", seconds=1.0)
    fifo = tmp_path / "nobody-reads.wav"
    os.mkfifo(fifo)
    for out, reason in (("/dev/full", "No space left on device"),
                        (fifo, "No such device or address")):
        proc = tunebrix.run("convert", mp3, out)
        assert proc.returncode == 1, out
        assert proc.stdout == "", out
        assert proc.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; "
                               f"the WAV file {out} cannot be written ({reason})\n")
    assert os.path.exists("/dev/full")
    # A pipe someone reads takes the samples but not the header's sizes, which
    # go back to the start at the end.
    piped = tmp_path / "read.wav"
    os.mkfifo(piped)
    reader = os.open(piped, os.O_RDONLY | os.O_NONBLOCK)
    try:
        proc = tunebrix.run("convert", mp3, piped)
    finally:
        os.close(reader)
    assert proc.returncode == 1
    assert proc.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; the WAV file "
                           f"{piped} cannot be written to a pipe (it must be seekable)\n")


def convert_in_small_tmpfs(tunebrix, tmp_path, kib, mp3, fill=False):
    """Runs `tunebrix convert MP3 disk/out.wav` with disk/ a tmpfs of `kib` KiB
    (full beforehand with `fill`), in a mount namespace of its own; answers the
    process and a copy of what it left in out.wav (None when nothing)."""
    if shutil.which("unshare") is None:
        pytest.skip("unshare is not installed")
    disk = tmp_path / "disk"
    disk.mkdir()
    kept = tmp_path / "kept.wav"
    script = ('mount -t tmpfs -o size="$1"k tmpfs "$2" || exit 77\n'
              + ('cat /dev/zero > "$2/filler" 2>/dev/null\n' if fill else '')
              + '"$3" convert "$4" "$2/out.wav"; status=$?\n'
              'if [ -e "$2/out.wav" ]; then cp "$2/out.wav" "$5"; fi\n'
              'exit $status\n')
    proc = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh",
                           str(kib), str(disk), TUNEBRIX, str(mp3), str(kept)],
                          capture_output=True, text=True, cwd=tmp_path, env=tunebrix.env,
                          timeout=60)
    if proc.returncode == 77 or "unshare failed" in proc.stderr:
        pytest.skip("cannot mount a tmpfs here (needs root): " + proc.stderr.strip())
    return proc, disk / "out.wav", kept if kept.exists() else None


def test_a_disk_that_fills_up_fails_the_conversion_and_keeps_a_valid_prefix(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "long.mp3", seconds=20.0)
    proc, wav, kept = convert_in_small_tmpfs(tunebrix, tmp_path, 200, mp3)
    assert proc.returncode == 1, proc.stderr
    assert "wrote" not in proc.stdout
    prefix = (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; the WAV file {wav} "
              "cannot be written (No space left on device); the partial file was kept (")
    assert proc.stderr.startswith(prefix), proc.stderr
    assert proc.stderr.endswith(" s of audio)\n")
    riff, data, size = header_sizes(kept)
    assert 0 < data == size - 44 and riff == size - 8
    assert data % 4 == 0
    seconds = float(proc.stderr[len(prefix):].split()[0])
    assert seconds == pytest.approx(data / 176400, abs=0.01)
    # What was kept is the start of the conversion, sample for sample.
    whole, _, _, _ = mpg123_samples(mp3)
    samples, _, _, _ = wav_samples(kept)
    assert len(samples) == data and samples == whole[:data]


def test_a_full_disk_leaves_no_empty_wav_file(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "f.mp3", seconds=2.0)
    proc, wav, kept = convert_in_small_tmpfs(tunebrix, tmp_path, 64, mp3, fill=True)
    assert proc.returncode == 1
    assert proc.stderr == (f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; the WAV file "
                           f"{wav} cannot be written (No space left on device)\n")
    assert kept is None


def files_limited_to(size):
    """For the child: it cannot grow a file past `size` bytes; a write beyond
    fails (EFBIG), as on a full disk."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (size, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    return limit


# Room for the header and part of a frame: no audio, so no file is left; room
# for some frames: they are kept under a header that counts them.
@pytest.mark.parametrize("limit, left", [(47, "the partial file was removed"),
                                         (100_000, "the partial file was kept (0.57 s of audio)")])
def test_a_write_that_fails_mid_way_says_what_was_left(tunebrix, tmp_path, limit, left):
    mp3 = make_mp3(tmp_path / "f.mp3", seconds=2.0)
    wav = tmp_path / "out.wav"
    # The control puts its engine in place at its first creation, beyond any limit.
    assert tunebrix.run("info", mp3).returncode == 0
    proc = tunebrix.run("convert", mp3, wav, preexec_fn=files_limited_to(limit))
    assert proc.returncode == 1
    assert "wrote" not in proc.stdout
    # (The sound server's client library, limited too, may complain first.)
    assert proc.stderr.splitlines()[-1] == (
        f"tunebrix: error: 22003: Can not play MP3 file: {mp3}; the WAV file {wav} cannot be "
        f"written (File too large); {left}")
    if limit == 47:
        assert not wav.exists()
    else:
        riff, data, size = header_sizes(wav)
        assert data == size - 44 == (limit - 44) // 4 * 4


def long_mp3(tmp_path, minutes):
    """Minutes of constant-rate MP3, made fast: one encoded second repeated
    (the frames of a stream without a VBR header simply follow each other)."""
    second = make_mp3(tmp_path / "second.mp3", seconds=1.0, lame_args=("-b", "128", "-t"))
    frames = second.read_bytes()
    mp3 = tmp_path / "long.mp3"
    mp3.write_bytes(frames * (60 * minutes))
    return mp3


def start_and_wait_for_data(tunebrix, mp3, wav, size):
    proc = tunebrix.start("convert", mp3, wav)
    deadline = time.monotonic() + 60
    while not (wav.exists() and wav.stat().st_size > size):
        assert proc.poll() is None, proc.communicate()
        assert time.monotonic() < deadline, "the conversion did not get going"
        time.sleep(0.01)
    return proc


def test_sigterm_stops_the_conversion_with_a_right_header(tunebrix, tmp_path):
    mp3 = long_mp3(tmp_path, 20)
    wav = tmp_path / "out.wav"
    proc = start_and_wait_for_data(tunebrix, mp3, wav, 2_000_000)
    proc.send_signal(signal.SIGTERM)
    out, err = proc.communicate(timeout=30)
    assert proc.returncode == 143, err
    assert "wrote" not in out
    assert "conversion stopped" in err
    riff, data, size = header_sizes(wav)
    assert data == size - 44 and riff == size - 8
    assert 2_000_000 < data < 20 * 60 * 176400


def test_sigkill_leaves_a_header_that_counts_all_but_the_last_second(tunebrix, tmp_path):
    mp3 = long_mp3(tmp_path, 20)
    wav = tmp_path / "out.wav"
    proc = start_and_wait_for_data(tunebrix, mp3, wav, 4_000_000)
    proc.kill()
    proc.communicate(timeout=30)
    riff, data, size = header_sizes(wav)
    assert riff == data + 36
    assert data % 4 == 0
    assert 0 < data <= size - 44
    # At most a second of audio (and a frame) beyond what the header counts.
    assert size - 44 - data <= 176400 + 4608
