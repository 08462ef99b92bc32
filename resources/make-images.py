#!/usr/bin/env python3
"""Regenerates the program's PNG images in this folder.

The pictorial icons come from the public-domain Tango icon library (Debian
package tango-icon-theme); the status, start/stop and progress-bar icons, the
program icon and the about-box logo are drawn here with ImageMagick (Debian
package imagemagick). Drawn shapes are rendered at eight times their size and
reduced with a box filter, which gives clean anti-aliased edges at 16x16.

Every output is 8-bit RGBA (PNG colour type 6), not interlaced, without time
stamps. The PNGs are committed: the build never runs this script.

Usage: python3 resources/make-images.py
"""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TANGO = "/usr/share/icons/Tango"
CONVERT = "/usr/bin/convert"  # /usr/local/bin/convert may be a stand-in
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SS = 8  # supersampling factor of drawn shapes

# Tango palette: light, base, dark
GREEN = ("#8ae234", "#4e9a06", "#3a7304")
ORANGE = ("#fcaf3e", "#f57900", "#ce5c00")
BLUE = ("#729fcf", "#3465a4", "#204a87")
SHADOW = "rgba(0,0,0,0.35)"

OUTPUT = ["-strip", "-interlace", "none", "-define", "png:exclude-chunks=date,time"]

TMP = tempfile.mkdtemp(prefix="tarnvale-images-")
_serial = [0]


def convert(*args):
    subprocess.run([CONVERT, *args], check=True)


def tmp(name):
    """A fresh temporary file name (files are read when a command runs, so
    every intermediate gets its own)."""
    _serial[0] += 1
    return os.path.join(TMP, "%d-%s" % (_serial[0], name))


def out(name):
    return "PNG32:" + os.path.join(HERE, name)


def tango(icon, pixels):
    return os.path.join(TANGO, "%dx%d" % (pixels, pixels), icon + ".png")


def from_tango(icon, pixels, name, canvas=None):
    """A Tango icon at its own drawn size, centred on a canvas when one is given."""
    extent = []
    if canvas:
        extent = ["-background", "none", "-gravity", "center",
                  "-extent", "%dx%d" % (canvas, canvas)]
    convert(tango(icon, pixels), *extent, *OUTPUT, out(name))


def reduce(src, size, name):
    convert(src, "-filter", "Box", "-resize", "%dx%d" % (size, size), *OUTPUT, out(name))


# --- glyphs: functions of the disc's box (x, y, d) giving draw primitives ---

def g_play(x, y, d):
    return ["polygon %f,%f %f,%f %f,%f" % (x + d * .38, y + d * .26, x + d * .38, y + d * .74,
                                           x + d * .76, y + d * .50)]


def g_square(x, y, d):
    return ["rectangle %f,%f %f,%f" % (x + d * .31, y + d * .31, x + d * .69, y + d * .69)]


def g_check(x, y, d):
    return ["stroke-linecap round stroke-linejoin round fill none stroke-width %f "
            "polyline %f,%f %f,%f %f,%f" % (d * .15, x + d * .27, y + d * .52, x + d * .44,
                                            y + d * .69, x + d * .74, y + d * .33)]


def glyph_args(glyph, x, y, d, colour, dx=0.0, dy=0.0):
    args = ["-stroke", "none", "-fill", colour]
    for prim in glyph(x, y, d):
        if "polyline" in prim:
            args += ["-stroke", colour]
        args += ["-draw", "translate %f,%f %s" % (dx, dy, prim)]
        args += ["-stroke", "none"]
    return args


def disc_args(s, cx, cy, r, colours, glyph):
    """Draw arguments that paint one shaded disc with its white glyph onto a
    canvas of s x s (supersampled) pixels."""
    light, base, dark = colours
    mask = tmp("mask.png")
    body = tmp("body.png")
    convert("-size", "%dx%d" % (s, s), "xc:black", "-fill", "white",
            "-draw", "circle %f,%f %f,%f" % (cx, cy, cx, cy - r), mask)
    convert("-size", "%dx%d" % (s, s), "gradient:%s-%s" % (light, base), mask,
            "-alpha", "off", "-compose", "CopyOpacity", "-composite", body)
    x, y, d = cx - r, cy - r, 2 * r
    return ([body, "-compose", "Over", "-composite",
             "-fill", "none", "-stroke", dark, "-strokewidth", str(SS * max(1.0, d / SS / 24)),
             "-draw", "circle %f,%f %f,%f" % (cx, cy, cx, cy - r + SS / 2),
             "-stroke", "none", "-fill", "rgba(255,255,255,0.25)",
             "-draw", "ellipse %f,%f %f,%f 0,360" % (cx, cy - r * .42, r * .66, r * .40)]
            + glyph_args(glyph, x, y, d, SHADOW, SS * .6, SS * .6)
            + glyph_args(glyph, x, y, d, "white"))


def disc(size, colours, glyph, name):
    s = size * SS
    big = tmp("disc.png")
    r = s / 2 - SS * .5
    convert("-size", "%dx%d" % (s, s), "xc:none",
            *disc_args(s, s / 2, s / 2, r, colours, glyph), big)
    reduce(big, size, name)


def stacked_discs(size, colours, glyph, name):
    """Two discs, one behind the other: the 'all downloads' form."""
    s = size * SS
    big = tmp("stack.png")
    r = s * .36
    back = disc_args(s, s - r - SS * .5, r + SS * .5, r, colours, lambda x, y, d: [])
    front = disc_args(s, r + SS * .5, s - r - SS * .5, r, colours, glyph)
    convert("-size", "%dx%d" % (s, s), "xc:none", *back, *front, big)
    reduce(big, size, name)


def progress_bar(size, name):
    s = size * SS
    big = tmp("bar.png")
    u = SS  # one output pixel
    top, bottom = 4 * u, 12 * u
    cells = [("#3465a4", 1.0), ("#3465a4", 1.0), ("#edd400", 1.0), ("#3465a4", .5)]
    args = ["-size", "%dx%d" % (s, s), "xc:none",
            "-fill", "#eeeeec", "-stroke", "#555753", "-strokewidth", str(u),
            "-draw", "roundrectangle %f,%f %f,%f %f,%f" % (u * .5, top, s - u * .5, bottom, u, u)]
    inner_l, inner_r = 2 * u, s - 2 * u
    w = (inner_r - inner_l) / len(cells)
    for i, (colour, fill) in enumerate(cells):
        x0 = inner_l + i * w
        args += ["-stroke", "none", "-fill", colour,
                 "-draw", "rectangle %f,%f %f,%f" % (x0 + u * .25, top + 1.5 * u,
                                                     x0 + w * fill - u * .25, bottom - 1.5 * u)]
    convert(*args, big)
    reduce(big, size, name)


def globe_args(s, cx, cy, r):
    """A blue globe with meridians and parallels."""
    light, base, dark = BLUE
    mask = tmp("gmask.png")
    body = tmp("gbody.png")
    convert("-size", "%dx%d" % (s, s), "xc:black", "-fill", "white",
            "-draw", "circle %f,%f %f,%f" % (cx, cy, cx, cy - r), mask)
    convert("-size", "%dx%d" % (s, s), "radial-gradient:%s-%s" % ("#9bc1ea", dark), mask,
            "-alpha", "off", "-compose", "CopyOpacity", "-composite", body)
    line = "rgba(255,255,255,0.55)"
    lw = max(r / 14, SS * .8)
    return [body, "-compose", "Over", "-composite",
            "-fill", "none", "-stroke", line, "-strokewidth", str(lw),
            "-draw", "ellipse %f,%f %f,%f 0,360" % (cx, cy, r * .45, r - lw / 2),
            "-draw", "line %f,%f %f,%f" % (cx, cy - r, cx, cy + r),
            "-draw", "line %f,%f %f,%f" % (cx - r, cy, cx + r, cy),
            "-draw", "line %f,%f %f,%f" % (cx - r * .87, cy - r * .5, cx + r * .87, cy - r * .5),
            "-draw", "line %f,%f %f,%f" % (cx - r * .87, cy + r * .5, cx + r * .87, cy + r * .5),
            "-stroke", dark, "-strokewidth", str(lw * 1.2),
            "-draw", "circle %f,%f %f,%f" % (cx, cy, cx, cy - r + lw * .6)]


def arrow_args(x, y, d):
    """The green download arrow in the box (x, y, d)."""
    light, base, dark = GREEN
    pts = [(.34, .05), (.66, .05), (.66, .46), (.92, .46), (.50, .95), (.08, .46), (.34, .46)]
    poly = " ".join("%f,%f" % (x + d * px, y + d * py) for px, py in pts)
    return ["-fill", light, "-stroke", dark, "-strokewidth", str(max(d / 18, SS)),
            "-draw", "stroke-linejoin round polygon " + poly]


def emblem(size, name):
    s = size * SS
    big = tmp("emblem.png")
    r = s * .40
    convert("-size", "%dx%d" % (s, s), "xc:none",
            *globe_args(s, s * .42, s * .42, r),
            *arrow_args(s * .46, s * .40, s * .58), big)
    reduce(big, size, name)
    return big


def logo(name):
    w, h = 350, 98
    k = 2
    big = tmp("logo.png")
    mark = tmp("logo-mark.png")
    s = 84 * SS
    r = s * .40
    convert("-size", "%dx%d" % (s, s), "xc:none",
            *globe_args(s, s * .42, s * .42, r),
            *arrow_args(s * .46, s * .40, s * .58),
            "-filter", "Box", "-resize", "%dx%d" % (84 * k, 84 * k), mark)
    convert("-size", "%dx%d" % (w * k, h * k), "xc:none",
            "(", "-size", "%dx%d" % (w * k, h * k), "gradient:#ffffff-#e4e8e0",
            "(", "-size", "%dx%d" % (w * k, h * k), "xc:black", "-fill", "white",
            "-draw", "roundrectangle 1,1 %d,%d %d,%d" % (w * k - 2, h * k - 2, 14 * k, 14 * k), ")",
            "-alpha", "off", "-compose", "CopyOpacity", "-composite", ")",
            "-compose", "Over", "-composite",
            "-fill", "none", "-stroke", "#babdb6", "-strokewidth", str(k),
            "-draw", "roundrectangle %d,%d %d,%d %d,%d" % (k, k, w * k - 1 - k, h * k - 1 - k,
                                                           14 * k, 14 * k),
            mark, "-geometry", "+%d+%d" % (10 * k, 8 * k), "-composite",
            "-stroke", "none", "-fill", "#2e3436", "-font", FONT_BOLD, "-pointsize", str(40 * k),
            "-annotate", "+%d+%d" % (106 * k, 52 * k), "Tarnvale",
            "-fill", "#555753", "-font", FONT, "-pointsize", str(15 * k),
            "-annotate", "+%d+%d" % (109 * k, 78 * k), "download manager",
            big)
    convert(big, "-filter", "Box", "-resize", "%dx%d!" % (w, h), *OUTPUT, out(name))


def copy_with_badge(base_icon, badge_src, name):
    """A 16x16 Tango icon with a small badge in its lower right corner."""
    convert(tango(base_icon, 16), "(", badge_src, "-resize", "10x10", ")",
            "-gravity", "southeast", "-geometry", "+0+0", "-composite", *OUTPUT, out(name))


def main():
    # 16 x 16 status and menu images
    disc(16, ORANGE, g_square, "Mossgrain_menubar_stop.png")
    disc(16, GREEN, g_play, "Mossgrain_menubar_start.png")
    disc(16, BLUE, g_check, "Mossgrain_menubar_completed.png")
    from_tango("status/dialog-error", 16, "Mossgrain_menubar_error.png")
    from_tango("actions/appointment", 16, "Mossgrain_menubar_schedule.png")
    stacked_discs(16, GREEN, g_play, "Mossgrain_menubar_startall.png")
    stacked_discs(16, ORANGE, g_square, "Mossgrain_menubar_stopall.png")
    from_tango("actions/list-remove", 16, "Mossgrain_menubar_remove.png")
    from_tango("actions/document-properties", 16, "Mossgrain_menubar_properties.png")
    copy_with_badge("actions/edit-copy", tango("apps/internet-web-browser", 16),
                    "Mossgrain_menubar_copyurl.png")
    from_tango("actions/edit-copy", 16, "Mossgrain_menubar_copydata.png")
    from_tango("actions/list-add", 16, "Mossgrain_menubar_new.png")
    from_tango("actions/system-log-out", 16, "Mossgrain_menubar_quit.png")
    from_tango("actions/edit-paste", 16, "Mossgrain_menubar_pasteurl.png")
    from_tango("actions/edit-find", 16, "Mossgrain_menubar_details.png")
    from_tango("apps/utilities-system-monitor", 16, "Mossgrain_menubar_graph.png")
    progress_bar(16, "Mossgrain_menubar_progressbar.png")
    from_tango("categories/preferences-system", 16, "Mossgrain_menubar_options.png")
    from_tango("apps/help-browser", 16, "Mossgrain_menubar_help.png")
    from_tango("status/dialog-information", 16, "Mossgrain_menubar_about.png")

    # 40 x 40 tool bar images
    from_tango("actions/list-add", 32, "Mossgrain_toolbar_download_new.png", 40)
    from_tango("actions/list-remove", 32, "Mossgrain_toolbar_download_remove.png", 40)
    from_tango("actions/appointment", 32, "Mossgrain_toolbar_download_schedule.png", 40)
    disc(40, GREEN, g_play, "Mossgrain_toolbar_download_start.png")
    disc(40, ORANGE, g_square, "Mossgrain_toolbar_download_stop.png")
    stacked_discs(40, GREEN, g_play, "Mossgrain_toolbar_download_start_all.png")
    stacked_discs(40, ORANGE, g_square, "Mossgrain_toolbar_download_stop_all.png")
    from_tango("actions/go-up", 32, "Mossgrain_toolbar_download_move_up.png", 40)
    from_tango("actions/go-down", 32, "Mossgrain_toolbar_download_move_down.png", 40)
    from_tango("actions/document-properties", 32, "Mossgrain_toolbar_download_info.png", 40)

    # program icon and about-box logo
    emblem(32, "Mossgrain_icon_tarnvale.png")
    logo("Mossgrain_logo_about.png")

    # the two pairs that show one picture each
    shutil.copyfile(os.path.join(HERE, "Mossgrain_menubar_schedule.png"),
                    os.path.join(HERE, "Mossgrain_menubar_scheduled.png"))
    shutil.copyfile(os.path.join(HERE, "Mossgrain_menubar_details.png"),
                    os.path.join(HERE, "Mossgrain_menubar_find.png"))
    shutil.rmtree(TMP)


if __name__ == "__main__":
    main()
