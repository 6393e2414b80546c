#!/usr/bin/env python3
"""The monthly page (MONTHLY.HTM) of a node, checked in a real browser (headless Chromium).

    page_check.py BROWSER WORKDIR NAME=DIR[,hostile][,print] ...

Each DIR is a node in which `kavix /A` has run: MONTHLY.HTM, MONTHLY.KVX and the costs report
(Costs.KVX or COSTS.KVX) beside it. NAME names the node in the messages; "hostile" says the node's
destination list holds the two hostile names below, "print" that its page must print on at most
two A4 pages. What is checked, from what the browser builds and draws:

- served over HTTP from 127.0.0.1, the page asks the server for nothing but itself, and the
  browser's network log shows no request to any other address; a control page that does ask for a
  file and an address shows both, so the watch is known to work; the page's Content-Security-
  Policy stops a request that would be added to it;
- the DOM the browser built (--dump-dom): lang; no script element, no "on..." attribute, no
  attribute or style that names a file or an address; the totals are the costs report's and the
  bill's; one bar per month with a charge and per system with a charge shown, as many as the
  tables beside the charts; the hostile names are there as text;
- laid out 400 and 1024 pixels wide (a copy of the page with a measuring script added, the page
  itself has none): nothing is wider than the window;
- screenshots at 400 and 1024 pixels wide are not blank; in dark mode the page is dark, in light
  mode light; printed (PDF, A4), at most two pages.

Writes the full-page screenshots to WORKDIR/shots (and to $KAVIX_PAGE_SHOTS when it is set).
Exit status 0 when every check passed, 1 otherwise.
"""

import html.parser
import http.server
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

HOSTILE = ["<script>alert(1)</script>", '" onload="x']
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


# ---- The browser ----

def browser_command(browser, user_dir, *args):
    command = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--disable-quic", "--hide-scrollbars",
               "--user-data-dir=" + user_dir]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # the browser's sandbox refuses to run as root
    return command + list(args)


def run_browser(browser, *args):
    """Runs the browser once with a fresh profile; its standard output."""
    user_dir = tempfile.mkdtemp(prefix="kavix-browser-")
    try:
        done = subprocess.run(browser_command(browser, user_dir, *args), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=180)
    finally:
        shutil.rmtree(user_dir, ignore_errors=True)
    if done.returncode != 0:
        failures.append(f"the browser ended with status {done.returncode}: {done.stderr.decode(errors='replace')[-400:]}")
    return done.stdout.decode("utf-8", errors="replace")


class Server:
    """Serves WORKDIR on 127.0.0.1 and keeps the path of every request."""

    def __init__(self, root):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def log_message(self, *args):
                server.requests.append(self.path)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def network_urls(net_log):
    """Every URL in the browser's network log."""
    try:
        with open(net_log, encoding="utf-8") as f:
            log = json.load(f)
    except (OSError, ValueError) as e:
        failures.append(f"no network log: {e}")
        return set()
    urls = set()
    for event in log.get("events", []):
        params = event.get("params", {})
        for key in ("url", "original_url", "new_url"):
            if isinstance(params.get(key), str):
                urls.add(params[key])
    return urls


def load(browser, server, work, path, tag):
    """The DOM the browser builds from the page served at `path`, with the requests it made: the
    paths the server was asked for and the URLs of its network log."""
    net_log = os.path.join(work, f"net-{tag}.json")
    server.requests.clear()
    dom = run_browser(browser, f"--log-net-log={net_log}", "--net-log-capture-mode=Everything", "--dump-dom",
                      server.url(path))
    return dom, list(server.requests), network_urls(net_log)


# ---- The DOM ----

class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children, self.text = tag, dict(attrs), parent, [], ""

    def walk(self):
        yield self
        for child in self.children:
            if isinstance(child, Node):
                yield from child.walk()

    def all_text(self):
        return "".join(c.all_text() if isinstance(c, Node) else c for c in self.children)

    def find(self, tag=None, **attrs):
        return [n for n in self.walk() if (tag is None or n.tag == tag)
                and all(n.attrs.get(k.rstrip("_")) == v for k, v in attrs.items())]


VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class TreeBuilder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#document", [], None)
        self.current = self.root

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.current)
        self.current.children.append(node)
        if tag not in VOID:
            self.current = node

    def handle_startendtag(self, tag, attrs):
        self.current.children.append(Node(tag, attrs, self.current))

    def handle_endtag(self, tag):
        node = self.current
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None and node.parent is not None:
            self.current = node.parent

    def handle_data(self, data):
        self.current.children.append(data)


def parse(text):
    builder = TreeBuilder()
    builder.feed(text)
    builder.close()
    return builder.root


def table_rows(table):
    return [[cell.all_text().strip() for cell in row.find("td")] for row in table.find("tr") if row.find("td")]


# ---- The files kavix wrote ----

def cents(text):
    m = re.fullmatch(r"(-?)(\d+)\.(\d\d)", text.strip())
    if not m:
        failures.append(f"not a money figure: {text!r}")
        return 0
    value = int(m.group(2)) * 100 + int(m.group(3))
    return -value if m.group(1) else value


def seconds(text):
    minutes, _, rest = text.strip().partition(":")
    return int(minutes) * 60 + int(rest)


def costs_report(node):
    """The totals of the costs report: time, charge, tax and total with tax."""
    name = next(n for n in os.listdir(node) if n.upper() == "COSTS.KVX")
    lines = open(os.path.join(node, name), "rb").read().decode("cp437").split("\r\n")
    rule = next(i for i, l in enumerate(lines) if l == "-" * 77)
    fields = lines[rule + 1].split()
    tax = lines[rule + 2].split()
    total = lines[rule + 3].split()
    return {"time": fields[-2], "charge": fields[-1], "tax": tax[-1], "total": total[-1]}


def bill(node):
    """The bill's months (label, total with tax) and its totals line."""
    lines = open(os.path.join(node, "MONTHLY.KVX"), "rb").read().decode("cp437").split("\r\n")
    rule = next(i for i, l in enumerate(lines) if l.startswith("--------  "))
    months = []
    i = rule + 1
    while not lines[i].startswith("-" * 73):
        months.append((lines[i][:8], lines[i].split()[-1]))
        i += 1
    return months, lines[i + 1].split()


# ---- PNG ----

def read_png(path):
    """Width, height and rows of RGB(A) pixels of an 8-bit PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unexpected PNG form: depth {depth}, colour {colour}")
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    if step == 4:
        rows = [bytes(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]
    return width, height, rows


def luminance(pixel):
    r, g, b = pixel
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def check_picture(path, width, height, what):
    """The screenshot has the window's size and shows something: more than a few colours and text
    or bars on a part of it. Returns its background (the top-left pixel)."""
    try:
        w, h, pixels = read_png(path)
    except (OSError, ValueError, zlib.error) as e:
        check(False, f"{what}: no screenshot ({e})")
        return None
    check((w, h) == (width, height), f"{what}: the screenshot is {w} x {h}, not {width} x {height}")
    background = tuple(pixels[0][0:3])
    plain = bytes(background) * w
    drawn = 0
    colours = set()
    for row in pixels:
        if row == plain:
            continue
        for x in range(0, 3 * w, 3):
            p = row[x:x + 3]
            if p != plain[x:x + 3]:
                drawn += 1
                colours.add(p)
    check(drawn > w * h // 50, f"{what}: the screenshot is blank ({drawn} of {w * h} pixels drawn)")
    check(len(colours) >= 8, f"{what}: the screenshot has only {len(colours)} colours")
    return background


# ---- One page ----

MEASURE = """<script>(function () {
  var width = document.documentElement.clientWidth, wide = [];
  var all = document.body.querySelectorAll('*');
  for (var i = 0; i < all.length; ++i) {
    var r = all[i].getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    if (r.right > width + 0.5 || r.left < -0.5)
      wide.push(all[i].tagName + (all[i].id ? '#' + all[i].id : '') + ' ' + Math.round(r.left) + '..' + Math.round(r.right));
  }
  var out = document.createElement('pre');
  out.id = 'kavix-measure';
  out.textContent = JSON.stringify({width: width, scrollWidth: document.documentElement.scrollWidth,
                                    height: document.documentElement.scrollHeight, wide: wide});
  document.body.appendChild(out);
})();</script>"""

CSP = "default-src 'none'; style-src 'unsafe-inline'"


def measure(browser, server, work, name, page_text, width):
    """Lays the page out `width` pixels wide; what is wider than the window, and the height."""
    copy = page_text.replace(CSP, CSP + "; script-src 'unsafe-inline'").replace("</body>", MEASURE + "</body>")
    path = f"{name}-measure.html"
    with open(os.path.join(work, path), "w", encoding="utf-8") as f:
        f.write(copy)
    dom = run_browser(browser, f"--window-size={width},900", "--dump-dom", server.url(path))
    m = re.search(r'<pre id="kavix-measure">([^<]*)</pre>', dom)
    if not check(m is not None, f"{name}: the layout could not be measured at {width} pixels"):
        return 2000
    figures = json.loads(html.unescape(m.group(1)))
    check(figures["width"] == width, f"{name}: the window is {figures['width']} pixels wide, not {width}")
    check(figures["scrollWidth"] <= width, f"{name}: the page is {figures['scrollWidth']} pixels wide in a window of {width}")
    check(not figures["wide"], f"{name}: wider than {width} pixels: {figures['wide'][:5]}")
    return figures["height"]


def check_page(browser, server, work, name, node, hostile, printable):
    page_path = os.path.relpath(os.path.join(node, "MONTHLY.HTM"), work)
    raw = open(os.path.join(work, page_path), "rb").read()
    try:
        page_text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        check(False, f"{name}: the page is not UTF-8: {e}")
        return
    check(page_text.startswith("<!DOCTYPE html>"), f"{name}: no HTML5 doctype")
    for outside in ("://", "url(", "@import", "<script", "<link", "<img", "<iframe", " src=", " href="):
        check(outside not in page_text.lower(), f"{name}: the page's text holds {outside!r}")
    check(f'<meta http-equiv="Content-Security-Policy" content="{CSP}">' in page_text, f"{name}: no Content-Security-Policy")

    # Served, the page asks for nothing but itself.
    dom_text, asked, urls = load(browser, server, work, page_path, name)
    check(asked == ["/" + page_path], f"{name}: the server was asked for {asked}")
    check(urls <= {server.url(page_path)}, f"{name}: the browser asked for {sorted(urls - {server.url(page_path)})}")

    dom = parse(dom_text)
    html_element = dom.find("html")
    check(html_element and html_element[0].attrs.get("lang") in ("en", "es"), f"{name}: no lang attribute")
    english = bool(html_element) and html_element[0].attrs.get("lang") == "en"
    for element in dom.walk():
        check(element.tag != "script", f"{name}: a script element")
        check(element.tag not in ("iframe", "object", "embed", "img", "link", "base", "image", "use", "foreignobject"),
              f"{name}: a {element.tag} element")
        for attribute, value in element.attrs.items():
            check(not attribute.lower().startswith("on"), f"{name}: attribute {attribute}={value!r} on {element.tag}")
            check(attribute.lower() not in ("src", "href", "xlink:href", "srcset", "action", "background"),
                  f"{name}: attribute {attribute}={value!r} on {element.tag}")
            check("url(" not in (value or ""), f"{name}: {attribute}={value!r} names a file")

    # The totals: the costs report's and the bill's.
    report = costs_report(node)
    months, bill_total = bill(node)
    total = {t: (dom.find(id=t)[0].all_text().strip() if dom.find(id=t) else "")
             for t in ("total-calls", "total-time", "total-charge", "total-tax", "total-with-tax")}
    check(total["total-calls"] == bill_total[1], f"{name}: {total['total-calls']} calls, the bill {bill_total[1]}")
    check(total["total-time"] and seconds(total["total-time"]) == seconds(report["time"]),
          f"{name}: time {total['total-time']}, the costs report {report['time']}")
    check(total["total-charge"] == report["charge"], f"{name}: charge {total['total-charge']}, the costs report {report['charge']}")
    check(total["total-tax"] == report["tax"], f"{name}: tax {total['total-tax']}, the costs report {report['tax']}")
    check(total["total-with-tax"] == report["total"], f"{name}: total {total['total-with-tax']}, the costs report {report['total']}")

    # One bar per month with a charge, as the table and the bill have them.
    month_rows = table_rows(dom.find(id="months-table")[0]) if dom.find(id="months-table") else []
    check([r[0] for r in month_rows] == [m[0].strip() for m in months],
          f"{name}: months {[r[0] for r in month_rows]}, the bill {[m[0] for m in months]}")
    check([r[5] for r in month_rows] == [m[1] for m in months], f"{name}: the months' totals are not the bill's")
    month_bars = [r for r in dom.find(id="months-chart")[0].find("rect") if r.attrs.get("class") == "bar"] \
        if dom.find(id="months-chart") else []
    check(len(month_bars) == sum(1 for m in months if cents(m[1]) > 0),
          f"{name}: {len(month_bars)} month bars for {len(months)} months")
    check(len(months) > 0, f"{name}: no months")

    # One bar per system shown with a charge; the systems' charges add up to the total.
    system_rows = table_rows(dom.find(id="systems-table")[0]) if dom.find(id="systems-table") else []
    system_bars = [r for r in dom.find(id="systems-chart")[0].find("rect") if r.attrs.get("class") == "bar"] \
        if dom.find(id="systems-chart") else []
    check(0 < len(system_rows) <= 11, f"{name}: {len(system_rows)} lines of systems")
    check(len(system_bars) == sum(1 for r in system_rows if cents(r[3]) > 0),
          f"{name}: {len(system_bars)} system bars for {len(system_rows)} systems")
    check(abs(sum(cents(r[3]) for r in system_rows) - cents(report["charge"])) <= len(system_rows),
          f"{name}: the systems' charges do not add up to the total")
    check(len(dom.find(id="savings-table")) == 1, f"{name}: no savings table")
    check(len(dom.find("svg")) >= 3, f"{name}: fewer than three charts")

    if hostile:
        cells = {cell.all_text() for table in ("systems-table", "savings-table") for t in dom.find(id=table)
                 for cell in t.find("td")}
        for text in HOSTILE:
            check(text in cells, f"{name}: the name {text!r} is not shown as text")
        # In the file they stand escaped.
        check("&lt;script&gt;alert(1)&lt;/script&gt;" in page_text and "&quot; onload=&quot;x" in page_text,
              f"{name}: the hostile names are not escaped in the file")

    # Laid out: nothing wider than a phone's window or a desktop's.
    height = measure(browser, server, work, name, page_text, 400)
    wide_height = measure(browser, server, work, name, page_text, 1024)

    # Screenshots of the whole page; light and dark mode.
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    page_url = server.url(page_path)
    backgrounds = {}
    for width, full in ((400, height), (1024, wide_height)):
        full = max(600, min(int(full) + 16, 8000))
        path = os.path.join(shots, f"{name}-{width}.png")
        run_browser(browser, f"--window-size={width},{full}", f"--screenshot={path}", page_url)
        backgrounds[width] = check_picture(path, width, full, f"{name} at {width} pixels")
    light = backgrounds[1024]
    dark_path = os.path.join(shots, f"{name}-1024-dark.png")
    run_browser(browser, "--window-size=1024,900", "--blink-settings=preferredColorScheme=0",
                f"--screenshot={dark_path}", page_url)
    dark = check_picture(dark_path, 1024, 900, f"{name}, dark mode")
    if light and dark:
        check(luminance(light) > 200, f"{name}: the light page's background is {light}")
        check(luminance(dark) < 60, f"{name}: the dark page's background is {dark}")

    if printable:
        pdf = os.path.join(work, f"{name}.pdf")
        run_browser(browser, "--no-pdf-header-footer", f"--print-to-pdf={pdf}", page_url)
        data = open(pdf, "rb").read() if os.path.exists(pdf) else b""
        pages = len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", data))
        check(1 <= pages <= 2, f"{name}: printed on {pages} pages")

    if os.environ.get("KAVIX_PAGE_SHOTS"):
        for shot in os.listdir(shots):
            if shot.startswith(name + "-"):
                shutil.copy(os.path.join(shots, shot), os.environ["KAVIX_PAGE_SHOTS"])
    print(f"{name}: {len(months)} months, {len(system_rows)} lines of systems, {len(month_bars)} + {len(system_bars)} bars,"
          f" {'English' if english else 'Spanish'}, {len(raw)} bytes")


def check_the_watch(browser, server, work):
    """A page that asks for a file beside it and for an address shows both requests; the real
    page's policy stops a request added to it."""
    with open(os.path.join(work, "control.html"), "w") as f:
        f.write('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>control</title>'
                '<link rel="stylesheet" href="http://127.0.0.1:9/outside.css"></head>'
                '<body><img src="beside.png" alt=""></body></html>')
    _, asked, urls = load(browser, server, work, "control.html", "control")
    check("/beside.png" in asked, f"the watch missed a file beside the page: {asked}")
    check("http://127.0.0.1:9/outside.css" in urls, f"the watch missed an address: {sorted(urls)}")


def check_the_policy(browser, server, work, node):
    page = open(os.path.join(node, "MONTHLY.HTM"), encoding="utf-8").read()
    with open(os.path.join(work, "policy.html"), "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", '<img src="beside.png" alt=""><link rel="stylesheet" href="beside.css"></body>'))
    _, asked, urls = load(browser, server, work, "policy.html", "policy")
    check(asked == ["/policy.html"], f"the page's policy let the browser ask for {asked}")


def main():
    browser, work = sys.argv[1], os.path.abspath(sys.argv[2])
    server = Server(work)
    try:
        check_the_watch(browser, server, work)
        first = None
        for page_arg in sys.argv[3:]:
            name, _, rest = page_arg.partition("=")
            node, *flags = rest.split(",")
            first = first or node
            check_page(browser, server, work, name, os.path.abspath(node), "hostile" in flags, "print" in flags)
        if first:
            check_the_policy(browser, server, work, os.path.abspath(first))
    finally:
        server.stop()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
