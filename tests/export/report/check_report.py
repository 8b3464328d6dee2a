#!/usr/bin/env python3
"""The report page read as a reader's tools read it.

  check_report.py xml EXPORT SAMPLE WORKDIR
      the page and its SVG parse as XML, carry no script and fetch nothing, and its figures
      agree with `logvane-export summary` of the same log
  check_report.py render EXPORT SAMPLE WORKDIR [OUT.png]
      headless Chromium draws the page to a PNG of the window's size that is not blank;
      exit 77 (skipped) when chromium is not installed
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"
START = "2026-11-07"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def make_report(export, sample, workdir, contacts, rules):
    os.makedirs(workdir, exist_ok=True)
    # Run in the log's folder, as an operator does, so the page names the log and no path.
    export = os.path.abspath(export)
    subprocess.run([os.path.abspath(sample), "SAMPLE", str(contacts), rules], check=True,
                   cwd=workdir)
    page = os.path.join(workdir, "sample.html")
    run = subprocess.run([export, "report", "SAMPLE", "--start", START, "--rules", rules,
                          "--no-config", "-o", "sample.html"], capture_output=True, text=True,
                         cwd=workdir)
    if run.returncode != 0:
        fail("report exited %d: %s" % (run.returncode, run.stderr))
    summary = subprocess.run([export, "summary", "SAMPLE", "--start", START, "--rules", rules,
                              "--no-config"], capture_output=True, text=True, check=True,
                             cwd=workdir).stdout
    return page, summary


def text_of(element):
    return "".join(element.itertext()).strip()


def check_xml(export, sample, workdir):
    for contacts, rules in ((1500, "current"), (1, "1990"), (0, "1990")):
        page, summary = make_report(export, sample, os.path.join(workdir, str(contacts)),
                                    contacts, rules)
        with open(page, "rb") as f:
            data = f.read()
        try:
            root = ET.fromstring(data)
        except ET.ParseError as error:
            fail("%d contacts: the page is not well-formed: %s" % (contacts, error))
        if root.tag != XHTML + "html":
            fail("the root is %s" % root.tag)
        if list(root.iter(XHTML + "script")):
            fail("the page holds a script")
        # Nothing is fetched: no attribute points anywhere but into the page.
        for element in root.iter():
            for name, value in element.attrib.items():
                if name.split("}")[-1] in ("src", "href") or re.search(r"url\(|https?:", value):
                    fail("%s %s=%r would fetch something" % (element.tag, name, value))
        style = "".join(text_of(s) for s in root.iter(XHTML + "style"))
        if "@import" in style or "url(" in style:
            fail("the style sheet fetches something")
        for media in ("@media print", "@media (max-width"):
            if media not in style:
                fail("the style sheet has no %s" % media)
        svgs = list(root.iter(SVG + "svg"))
        if len(svgs) != 3:
            fail("%d SVG pictures, not 3" % len(svgs))

        figures = {dd.get("id"): text_of(dd) for dd in root.iter(XHTML + "dd")}
        wanted = {
            "contacts": r"^Contacts\s+(\d+)$",
            "sections": r"^Multipliers\s+(\d+)$",
            "score": r"^Score\s+(\d+)$",
            "operating": r"^Operating time (\d+:\d\d) of",
        }
        for key, pattern in wanted.items():
            match = re.search(pattern, summary, re.M)
            if not match:
                fail("summary has no %s" % key)
            shown = figures.get(key, "").split()[0] if figures.get(key) else ""
            if shown != match.group(1):
                fail("%d contacts: %s is %r on the page, %r in summary"
                     % (contacts, key, shown, match.group(1)))
        # The section grid shows as many worked sections as the count.
        worked = [li for li in root.iter(XHTML + "li")
                  if re.fullmatch(r"b[0-5]", li.get("class", ""))]
        if len(worked) != int(figures["sections"].split()[0]):
            fail("%d sections coloured, %s counted" % (len(worked), figures["sections"]))
        # The band by hour table's total is the number of contacts.
        table = next(t for t in root.iter(XHTML + "table") if t.get("id") == "band-hours")
        total_row = [r for r in table.iter(XHTML + "tr") if r.get("class") == "total"][0]
        if text_of(list(total_row)[-1]) != figures["contacts"].split()[0]:
            fail("the band by hour total is not the number of contacts")
        # Off periods of the page are those of the summary of 30 minutes or more.
        offs = re.findall(r"^\s+(\S+ \d{4}) to (\S+ \d{4})\s+\d+:\d\d$",
                          summary.split("Off periods")[1], re.M)
        listed = [text_of(li) for ul in root.iter(XHTML + "ul") if ul.get("class") == "off"
                  for li in ul.iter(XHTML + "li")]
        if [a + " to " + b for a, b in offs] != [re.sub(r" \(.*\)$", "", t) for t in listed]:
            fail("off periods differ: %r against %r" % (offs, listed))
        if contacts == 1500 and (not offs or len(svgs[0].findall(SVG + "rect")) < 20):
            fail("the sample shows no off period or too few bars")
    print("the page is well-formed and agrees with summary")


def png_size_and_colours(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is no PNG" % path)
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    chunks, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            chunks += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(chunks)
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None:
        return width, height, None
    # The filters make a blank picture's rows alike; count distinct row payloads and bytes.
    stride = width * channels + 1
    rows = {raw[i * stride + 1:(i + 1) * stride] for i in range(0, height, max(1, height // 200))}
    return width, height, (len(rows), len(set(raw[1:stride * height:97])))


def check_render(export, sample, workdir, keep):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("SKIP: chromium is not installed (apt-get install chromium)")
        sys.exit(77)
    page, _ = make_report(export, sample, workdir, 1500, "current")
    width, height = 900, 2400
    png = keep or os.path.join(workdir, "sample.png")
    if os.path.exists(png):
        os.remove(png)
    profile = tempfile.mkdtemp(prefix="chromium-", dir=workdir)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile,
               "--screenshot=" + png, "--window-size=%d,%d" % (width, height),
               "file://" + os.path.abspath(page)]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    try:
        subprocess.run(command, capture_output=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if not os.path.exists(png):
        fail("chromium wrote no picture")
    got_width, got_height, variety = png_size_and_colours(png)
    if (got_width, got_height) != (width, height):
        fail("the picture is %dx%d, not %dx%d" % (got_width, got_height, width, height))
    if variety is not None and (variety[0] < 50 or variety[1] < 4):
        fail("the picture is blank or nearly so: %r" % (variety,))
    print("chromium drew the page, %dx%d, %r distinct rows and values" % (width, height, variety))


def main():
    if len(sys.argv) < 5:
        print(__doc__)
        return 2
    what, export, sample, workdir = sys.argv[1:5]
    if what == "xml":
        check_xml(export, sample, workdir)
    else:
        check_render(export, sample, workdir, sys.argv[5] if len(sys.argv) > 5 else None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
