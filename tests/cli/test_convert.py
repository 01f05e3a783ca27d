"""tunebrix convert: the WAV it writes is what mpg123 -w decodes."""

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
