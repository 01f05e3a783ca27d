"""tunebrix find: the list at the end of the search, and Ctrl-C, which
cancels the search and prints what it had found so far."""

import json
import signal

from media import make_mp3


def make_tree(root, mp3):
    """Names that end in .mp3 in any case, at several depths, among others."""
    expected = []
    for relative in ["a.mp3", "sub/B.MP3", "sub/deeper/c.Mp3", "other/d.mp3"]:
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(mp3.read_bytes())
        expected.append(str(path))
    for relative in ["notes.txt", "sub/mp3", "sub/x.mp3.bak", "other/e.mp4"]:
        (root / relative).write_text("not music")
    (root / "empty").mkdir()
    return sorted(expected)


def test_list_as_text_and_json(tunebrix, tmp_path):
    expected = make_tree(tmp_path / "music", make_mp3(tmp_path / "src.mp3", seconds=0.5))
    text = tunebrix.run("find", "music")
    assert text.returncode == 0, text.stderr
    assert sorted(text.stdout.splitlines()) == expected
    machine = tunebrix.run("find", "--json", tmp_path / "music")
    assert machine.returncode == 0
    listing = json.loads(machine.stdout)
    assert list(listing) == ["files", "cancelled"]
    assert sorted(listing["files"]) == expected
    assert listing["cancelled"] is False


def test_a_missing_directory_finds_nothing(tunebrix, tmp_path):
    proc = tunebrix.run("find", "--json", tmp_path / "nowhere")
    assert proc.returncode == 0
    assert json.loads(proc.stdout) == {"files": [], "cancelled": False}


def test_sigint_cancels_and_prints_what_was_found(tunebrix, tmp_path):
    root = tmp_path / "big"
    total = 0
    for i in range(40):
        for j in range(150):
            folder = root / f"a{i}" / f"b{j}"
            folder.mkdir(parents=True)
            (folder / "x.mp3").touch()
            total += 1
    # Said before the search starts. Holding the process while the signal
    # arrives makes sure it is seen at once; a loaded machine may still let
    # the search end first, so a few tries must show one cut short.
    cut_short = False
    for _ in range(5):
        proc = tunebrix.start("find", "--json", root)
        assert proc.stderr.readline() == f"searching {root}\n"
        proc.send_signal(signal.SIGSTOP)
        proc.send_signal(signal.SIGINT)
        proc.send_signal(signal.SIGCONT)
        out, err = proc.communicate(timeout=60)
        assert proc.returncode == 130, err
        listing = json.loads(out)
        assert listing["cancelled"] is True
        found = listing["files"]
        assert len(found) <= total
        assert all(path.startswith(str(root) + "/") and path.endswith("/x.mp3")
                   for path in found)
        assert f"search cancelled after {len(found)} files" in err
        if len(found) < total:
            cut_short = True
            break
    assert cut_short
