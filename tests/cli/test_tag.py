"""tunebrix tag: fields written through the setters and the eraser, checked
with mutagen; cut texts are warned about."""

import json

import pytest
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


def id3v1_of(path):
    return path.read_bytes()[-128:]


def with_id3v1(path, title=b"", artist=b""):
    """The file with an ID3v1 tag written byte by byte."""
    tag = b"TAG" + title.ljust(30, b" ") + artist.ljust(30, b" ") + b" " * 30 + b"1999"
    tag += b" " * 28 + b"\0\x01\xff"
    path.write_bytes(path.read_bytes() + tag)
    return path


# ID3v1 text has its own code page (TUNEBRIX_TAG_CODEPAGE, 1252 unless set):
# older tags in it read right, and so do UTF-8 tags of newer taggers.
@pytest.mark.parametrize("code_page, title, artist, shown", [
    (None, b"Caf\xe9", b"M\xfcller", ("Café", "Müller")),
    ("1251", "Песня".encode("cp1251"), "Группа".encode("cp1251"), ("Песня", "Группа")),
    (None, "夜の歌".encode(), "Ωμέγα".encode(), ("夜の歌", "Ωμέγα")),
    ("1251", "Café".encode(), b"Osc", ("Café", "Osc")),
])
def test_id3v1_text_reads_in_its_code_page_or_as_utf8(tunebrix, tmp_path, code_page, title,
                                                       artist, shown):
    tunebrix.env.pop("TUNEBRIX_TAG_CODEPAGE", None)
    if code_page:
        tunebrix.env["TUNEBRIX_TAG_CODEPAGE"] = code_page
    mp3 = with_id3v1(make_mp3(tmp_path / "t.mp3", seconds=0.3), title, artist)
    proc = tunebrix.run("info", "--json", mp3)
    assert proc.returncode == 0, proc.stderr
    tag = json.loads(proc.stdout)[0]["tag"]
    assert (tag["title"], tag["artist"]) == shown


# Writing: text the tag code page holds goes in its bytes; other text as UTF-8
# (cut on a character), with a warning; never a "?".
def test_written_text_reads_back_unchanged(tunebrix, tmp_path):
    tunebrix.env.pop("TUNEBRIX_TAG_CODEPAGE", None)
    mp3 = make_mp3(tmp_path / "w.mp3", seconds=0.3)
    proc = tunebrix.run("tag", mp3, "--title", "Café", "--artist", "Группа", "--album", "夜" * 12)
    assert proc.returncode == 0, proc.stderr
    tag = id3v1_of(mp3)
    assert tag[3:8] == b"Caf\xe9 "  # 0xE9: one byte, as older players read it
    assert tag[33:63] == "Группа".encode().ljust(30, b" ")
    assert tag[63:93] == ("夜" * 10).encode()  # 30 bytes: ten whole characters
    assert b"?" not in tag
    assert "  artist:    Группа" in proc.stdout.splitlines()
    assert "  title:     Café" in proc.stdout.splitlines()
    assert proc.stderr.splitlines() == [
        "tunebrix: warning: artist written as UTF-8: the tag code page 1252 cannot represent it "
        "(TUNEBRIX_TAG_CODEPAGE chooses it)",
        f'tunebrix: warning: album cut to 10 characters: "{"夜" * 10}"',
        "tunebrix: warning: album written as UTF-8: the tag code page 1252 cannot represent it "
        "(TUNEBRIX_TAG_CODEPAGE chooses it)"]
    again = tunebrix.run("info", "--json", mp3)
    tag_read = json.loads(again.stdout)[0]["tag"]
    assert (tag_read["title"], tag_read["artist"], tag_read["album"]) == ("Café", "Группа",
                                                                          "夜" * 10)
