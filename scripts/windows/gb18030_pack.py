#!/usr/bin/env python3
"""Writes a small zip as Chinese packers of old made them: names in GB18030 without the UTF-8 flag,
subtitles in GB18030, in a folder and at the top.

    gb18030_pack.py OUT.zip
"""
import sys
import zipfile


class Gb18030Name(zipfile.ZipInfo):
    # zipfile writes a name that is not ASCII as UTF-8 and sets the flag; these packers did neither.
    def _encodeFilenameFlags(self):
        return self.filename.encode("gb18030"), self.flag_bits


SRT = "1\r\n00:00:01,000 --> 00:00:03,000\r\n{}\r\n\r\n"
ENTRIES = {
    "第01集 简体中文.srt": SRT.format("这是简体中文的字幕"),
    "字幕/第02集 简体中文.srt": SRT.format("后来发生了什么"),
}

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as pack:
    for name, text in ENTRIES.items():
        info = Gb18030Name(name, date_time=(2020, 1, 2, 3, 4, 6))
        info.compress_type = zipfile.ZIP_DEFLATED
        pack.writestr(info, text.encode("gb18030"))
