"""Writes or reads an MP3 file's APEv2 tag with mutagen, as loudness and other
taggers leave it: `write PATH KEY=VALUE...` adds the tag, `read PATH` prints its
items as one JSON object.

Used by the tag interop tests: an APE tag written by a tool nobody here wrote.
"""
import json
import sys

import mutagen.apev2

command, path, *items = sys.argv[1:]
if command == "write":
    tag = mutagen.apev2.APEv2()
    for item in items:
        key, value = item.split("=", 1)
        tag[key] = value
    tag.save(path)
else:
    json.dump({key: str(value) for key, value in mutagen.apev2.APEv2(path).items()}, sys.stdout)
