#!/usr/bin/env python3
"""Writes the seed corpus of hostile and valid archives for the archive_reader fuzz target."""
import hashlib
import io
import json
import os
import sqlite3
import struct
import tempfile
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "archive_reader")


def database_bytes():
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "db.sqlite3")
        db = sqlite3.connect(path)
        db.executescript(
            "CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT, town TEXT, phone TEXT,"
            " address TEXT, next_contact TEXT);"
            "CREATE TABLE jobs (id INTEGER PRIMARY KEY, client_id INTEGER, job_date TEXT,"
            " status TEXT, work_type TEXT, price INTEGER, paid INTEGER);"
            "CREATE TABLE photos (id INTEGER PRIMARY KEY, client_id INTEGER, file_path TEXT);"
            "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT);"
            "CREATE TABLE work_types (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO clients (name) VALUES ('Клиент');")
        db.commit()
        db.close()
        with open(path, "rb") as f:
            return f.read()


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            z.writestr(info, data)
    return buf.getvalue()


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    db = database_bytes()
    jpg = b"\xff\xd8\xff\xe0" + b"photo" * 20 + b"\xff\xd9"
    full = zip_bytes([("database/kronlist.sqlite3", db), ("photos/1/a.jpg", jpg),
                      ("backup_manifest.json", b'{"app": "x"}')])
    write("full_backup.zip", full)
    files = [("database/kronlist.sqlite3", db), ("photos/1/a.jpg", jpg)]
    manifest = {
        "format": "kronlist-backup", "formatVersion": 1, "appVersion": "1.0.4",
        "sourcePlatform": "windows", "createdAt": "2026-03-04T05:06:07+03:00",
        "withPhotos": True, "counts": {"clients": 1, "works": 0, "photos": 1},
        "files": [{"name": n, "size": len(d), "sha256": hashlib.sha256(d).hexdigest()}
                  for n, d in files],
    }
    write("portable.klbackup",
          zip_bytes(files + [("manifest.json", json.dumps(manifest).encode())]))
    hostile = ["photos/../../escape.jpg", "photos/..\\..\\escape.jpg", "photos//etc/passwd",
               "photos/\\abs.jpg", "photos/C:/drive.jpg", "photos/C:drive.jpg",
               "photos/1/a.jpg:stream", "photos/1/\x01ctl.jpg", "photos/./x.jpg",
               "photos/1/../../../x.jpg", "/abs/photos/x.jpg", "photos/", "photos/1/"]
    write("names.zip", zip_bytes([("database/kronlist.sqlite3", db)] +
                                 [(n, b"x") for n in hostile]))
    listed = dict(manifest)
    listed["files"] = manifest["files"] + [
        {"name": "photos/../../escape.jpg", "size": 1, "sha256": hashlib.sha256(b"x").hexdigest()}]
    write("portable_slip.klbackup",
          zip_bytes(files + [("photos/../../escape.jpg", b"x"),
                             ("manifest.json", json.dumps(listed).encode())]))
    write("truncated.zip", full[: len(full) // 2])
    write("truncated_tail.zip", full[:-10])
    write("empty.zip", b"")
    write("not_zip.zip", "просто текст".encode())
    # An entry whose headers claim 4 GiB - 1 bytes while holding a few.
    stored = bytearray(zip_bytes([("photos/1/huge.jpg", b"tiny")], zipfile.ZIP_STORED))
    for sig in (b"PK\x03\x04", b"PK\x01\x02"):
        at = stored.find(sig)
        offset = 22 if sig == b"PK\x03\x04" else 24
        stored[at + offset:at + offset + 4] = struct.pack("<I", 0xFFFFFFFF)
    write("huge_claim.zip", bytes(stored))
    # A deflated entry that inflates to far more than it takes.
    write("bomb.zip", zip_bytes([("photos/1/bomb.jpg", b"\0" * (8 << 20))]))
    write("duplicate_manifest.klbackup",
          zip_bytes(files + [("manifest.json", json.dumps(manifest).encode()),
                             ("manifest.json", b"{}")]))


if __name__ == "__main__":
    main()
