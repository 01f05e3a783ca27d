"""tunebrix tag: fields written through the setters and the eraser, checked
with mutagen; cut texts are warned about."""

from mutagen.mp3 import MP3

from media import make_mp3


def tag_of(path):
    tags = MP3(path).tags
    return {frame: str(tags[frame]) for frame in ("TIT2", "TPE1", "TALB", "TDRC") if frame in tags}


def test_fields_are_written_and_shown(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "a.mp3")  # no tag yet: the first setter appends one
    proc = tunebrix.run("tag", mp3, "--title", "Night Drive", "--artist", "Osc", "--album",
                        "Tones", "--year", "1999", "--comment", "made by sox")
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""
    assert tag_of(mp3) == {"TIT2": "Night Drive", "TPE1": "Osc", "TALB": "Tones", "TDRC": "1999"}
    lines = proc.stdout.splitlines()
    assert lines[0] == str(mp3)
    assert lines[1:] == ["  title:     Night Drive", "  artist:    Osc", "  album:     Tones",
                         "  year:      1999", "  comment:   made by sox"]


def test_cut_texts_are_warned_about(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "b.mp3")
    title = "A title that is much longer than thirty characters"
    proc = tunebrix.run("tag", mp3, "--title", title, "--year", "19999", "--artist", "Fits")
    assert proc.returncode == 0, proc.stderr
    warnings = proc.stderr.splitlines()
    assert warnings == [f'tunebrix: warning: title cut to 30 characters: "{title[:30]}"',
                        'tunebrix: warning: year cut to 4 characters: "1999"']
    assert tag_of(mp3)["TIT2"] == title[:30]
    assert tag_of(mp3)["TDRC"] == "1999"


def test_clear_blanks_before_setting(tunebrix, tmp_path):
    mp3 = make_mp3(tmp_path / "c.mp3", tag={"title": "Old title", "artist": "Old artist"})
    proc = tunebrix.run("tag", mp3, "--clear", "--album", "New")
    assert proc.returncode == 0, proc.stderr
    assert tag_of(mp3) == {"TALB": "New"}
    # The control reads a blanked field as "No information".
    assert "  title:     No information\n" in proc.stdout


def test_a_file_too_small_for_a_tag_fails(tunebrix, tmp_path):
    small = tmp_path / "small.mp3"
    small.write_bytes(b"\xff" * 1000)
    proc = tunebrix.run("tag", small, "--title", "x")
    assert proc.returncode == 1
    assert proc.stderr == (f"tunebrix: error: 22011: Unable to set tag: {small}; "
                           "a file of 1000 bytes or fewer has no room for a tag\n")
    assert small.read_bytes() == b"\xff" * 1000


def test_a_write_to_a_file_the_engine_refuses_is_reported_as_written(tunebrix, tmp_path):
    # Bytes with no MPEG frame: the tag can be written, the file does not play.
    odd = tmp_path / "odd.mp3"
    odd.write_bytes(b"\x00" * 4000)
    proc = tunebrix.run("tag", odd, "--title", "Kept", "--year", "2024")
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""
    assert proc.stdout.splitlines() == [str(odd), "  title:     Kept",
                                        "  artist:    No information",
                                        "  album:     No information", "  year:      2024",
                                        "  comment:   No information"]
    assert odd.read_bytes()[-128:-125] == b"TAG"
