#!/usr/bin/env python3
"""Authors the world's content: terrain pieces, background pieces, their pictures and animations.

The pieces are laid out here in a few lines each (ground runs, gaps, hazards, coins) and written as
the template files the game loads, so a piece's ground, its pit art and its colliders always agree.
Run from the repository root: scripts/author_world.py  (rewrites the files it owns, nothing else).
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
INK = "#2b2233"
GROUND_TOP = 1.0      # the runner's feet rest at y 1 on flat ground
GROUND_BOTTOM = -3.0  # below what the camera ever shows


def outline(width=0.04):
    return {"color": INK, "width": width}


def rnd(v):
    return round(v, 3)


def write(path, data, compact_keys=()):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = json.dumps(data, indent=2)
    with open(full, "w") as f:
        f.write(text + "\n")


# ---------------------------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------------------------

def ground_sprite(width, height, seed, left_wall, right_wall):
    """A block of earth `width` wide, its grass top at local y height/2. Only a side that shows (over
    a pit or a lower step) is outlined, so runs of ground that meet, in a piece or across two, join
    without a seam."""
    r = random.Random(seed)
    hw, hh = width / 2, height / 2
    # The earth reaches a little past a join, under the neighbour's own, so no light line shows there.
    earth_left, earth_right = -hw - (0 if left_wall else 0.03), hw + (0 if right_wall else 0.03)
    # Only below the grass: the neighbour's grass is drawn first and must not be covered.
    shapes = [{"type": "rect", "name": "earth", "fill": "#a8683f", "center": [0, 0], "size": [rnd(width), rnd(height)]}]
    for side, reach in ((-1, -hw - earth_left), (1, earth_right - hw)):
        if reach > 0:
            shapes.append({"type": "rect", "name": "earth under the join", "fill": "#a8683f",
                           "center": [rnd(side * (hw + reach / 2)), rnd(-0.2)], "size": [rnd(reach), rnd(height - 0.4)]})
    for side, shows in ((-1, left_wall), (1, right_wall)):
        if shows:
            shapes.append({"type": "rect", "name": "wall", "fill": INK, "center": [rnd(side * (hw - 0.02)), 0],
                           "size": [0.04, rnd(height)]})
    # Deep earth: a wavy band in the lower part of the block.
    deep_top = -hh + min(1.3, height * 0.35)
    # Its wave dies away at both ends, so that two runs that meet meet at the same height.
    dl, dr = earth_left + (0.04 if left_wall else 0), earth_right - (0.04 if right_wall else 0)
    pts = [[rnd(dr), rnd(-hh + 0.02)], [rnd(dr), rnd(deep_top)]]
    x = dr - 0.25
    while x > dl + 0.1:
        fade = math.sin(math.pi * (x - dl) / (dr - dl))
        pts.append([rnd(x), rnd(deep_top + fade * (0.1 * math.sin(x * 1.7 + seed) + 0.05 * math.sin(x * 4.3)))])
        x -= 0.25
    pts.append([rnd(dl), rnd(deep_top)])
    pts.append([rnd(dl), rnd(-hh + 0.02)])
    shapes.append({"type": "polygon", "name": "deep earth", "fill": "#935a37", "points": pts})
    # Pebbles and specks.
    for _ in range(max(2, int(width * 0.8))):
        cx, cy = r.uniform(-hw + 0.3, hw - 0.3), r.uniform(-hh + 0.3, hh - 0.55)
        rx, ry = r.uniform(0.08, 0.15), r.uniform(0.05, 0.09)
        rot = r.uniform(-20, 20)
        shapes.append({"type": "ellipse", "fill": "#7a4a2d", "center": [rnd(cx), rnd(cy)], "radii": [rnd(rx), rnd(ry)],
                       "rotation": rnd(rot)})
        shapes.append({"type": "ellipse", "fill": "#b87a50", "center": [rnd(cx - 0.03), rnd(cy + 0.025)],
                       "radii": [rnd(rx * 0.45), rnd(ry * 0.35)], "rotation": rnd(rot)})
    # The grass cap with a scalloped lower edge, overhanging a side that shows. Its ink is drawn
    # under it (the cap shifted down, and a line along the top) rather than as an outline, so that
    # two runs that meet show no line where they join.
    top, lip = hh, hh - 0.3
    left = -hw - (0.06 if left_wall else 0.01)
    right = hw + (0.06 if right_wall else 0.01)
    grass = [[rnd(left), rnd(top)], [rnd(right), rnd(top)]]
    x = right
    i = 0
    while x > left:
        grass.append([rnd(x), rnd(lip + (0.06 if i % 2 else -0.04))])
        x -= 0.2
        i += 1
    grass.append([rnd(left), rnd(lip)])
    # At a join the ink stops short of the end, so it never lies over the neighbour's grass.
    ink_left, ink_right = (left if left_wall else left + 0.03), (right if right_wall else right - 0.03)
    shapes.append({"type": "polygon", "name": "grass ink", "fill": INK,
                   "points": [[rnd(min(max(p[0], ink_left), ink_right)), rnd(p[1] - 0.04)] for p in grass]})
    shapes.append({"type": "rect", "name": "grass top ink", "fill": INK, "center": [rnd((left + right) / 2), rnd(top)],
                   "size": [rnd(right - left), 0.04]})
    for side, shows, edge in ((-1, left_wall, left), (1, right_wall, right)):
        if shows:
            shapes.append({"type": "rect", "name": "grass side ink", "fill": INK, "center": [rnd(edge), rnd(top - 0.17)],
                           "size": [0.04, 0.38]})
    shapes.append({"type": "polygon", "name": "grass", "fill": "#6cc24a", "points": grass})
    light_left, light_right = left + (0.08 if left_wall else 0), right - (0.08 if right_wall else 0)
    shapes.append({"type": "rect", "name": "grass light", "fill": "#95dc69",
                   "center": [rnd((light_left + light_right) / 2), rnd(top - 0.07)],
                   "size": [rnd(light_right - light_left), 0.05]})
    # Tufts and a few flowers on top.
    x = -hw + r.uniform(0.3, 0.9)
    while x < hw - 0.3:
        h = r.uniform(0.12, 0.2)
        shapes.append({"type": "polygon", "fill": "#4e9e38", "points": [
            [rnd(x - 0.1), rnd(top - 0.02)], [rnd(x - 0.06), rnd(top + h * 0.7)], [rnd(x - 0.03), rnd(top + 0.04)],
            [rnd(x), rnd(top + h)], [rnd(x + 0.03), rnd(top + 0.04)], [rnd(x + 0.06), rnd(top + h * 0.8)],
            [rnd(x + 0.1), rnd(top - 0.02)]]})
        if r.random() < 0.3:
            fx = x + 0.25
            petal = r.choice(["#ff8fb1", "#ffffff", "#ffd84a"])
            shapes.append({"type": "rect", "fill": "#3f8a2f", "center": [rnd(fx), rnd(top + 0.1)], "size": [0.025, 0.2]})
            for a in range(5):
                ang = a * 2 * math.pi / 5 + math.pi / 2
                shapes.append({"type": "circle", "fill": petal, "center": [rnd(fx + 0.045 * math.cos(ang)),
                               rnd(top + 0.21 + 0.045 * math.sin(ang))], "radius": 0.032})
            shapes.append({"type": "circle", "fill": "#f29a2e", "center": [rnd(fx), rnd(top + 0.21)], "radius": 0.026})
        x += r.uniform(0.6, 1.4)
    return {"name": "ground, %g by %g units" % (width, height), "shapes": shapes}


def hole_sprite(width, seed):
    """The dark inside of a pit between two runs of ground, from the grass line down to the floor."""
    r = random.Random(seed)
    depth = GROUND_TOP - GROUND_BOTTOM  # 4 units, drawn with its centre at local 0
    shapes = [{"type": "rect", "name": "back wall", "fill": "#5e3c27", "center": [0, 0], "size": [rnd(width), depth]},
              {"type": "rect", "name": "shadow under the grass", "fill": "#4a2e1e", "center": [0, 1.75],
               "size": [rnd(width), 0.5]}]
    for _ in range(int(width * 2) + 2):
        shapes.append({"type": "ellipse", "fill": "#4f3120",
                       "center": [rnd(r.uniform(-width / 2 + 0.2, width / 2 - 0.2)), rnd(r.uniform(-0.1, 1.3))],
                       "radii": [rnd(r.uniform(0.06, 0.14)), rnd(r.uniform(0.04, 0.08))]})
    x = -width / 2 + 0.3
    while x < width / 2 - 0.2:
        shapes.append({"type": "polygon", "name": "root", "fill": "#3d2616", "points": [
            [rnd(x), 1.72], [rnd(x + 0.08), 1.72], [rnd(x + 0.05), rnd(1.72 - r.uniform(0.2, 0.5))],
            [rnd(x + 0.03), rnd(1.72 - r.uniform(0.2, 0.5))]]})
        x += r.uniform(0.4, 0.9)
    shapes.append({"type": "rect", "name": "floor", "fill": "#7a5034", "outline": outline(), "center": [0, -1.15],
                   "size": [rnd(width), 1.7]})
    return {"name": "pit, %g units" % width, "shapes": shapes}


def water_sprite(width):
    """A pool filling a pit to just under the grass line: a light surface band over deep blue."""
    shapes = [{"type": "rect", "name": "deep water", "fill": "#2f7fc8", "center": [0, -0.2], "size": [rnd(width), 1.6]},
              {"type": "rect", "name": "water", "fill": "#4a9fe3", "outline": {"color": "#1d5a94", "width": 0.04},
               "center": [0, 0.25], "size": [rnd(width), 0.7]}]
    x = -width / 2 + 0.25
    i = 0
    while x < width / 2 - 0.2:
        shapes.append({"type": "ellipse", "name": "ripple", "fill": "#bfe6ff", "center": [rnd(x + 0.2), 0.5 - 0.12 * (i % 2)],
                       "radii": [0.22, 0.035]})
        x += 0.65
        i += 1
    return {"name": "water, %g units" % width, "shapes": shapes}


def spike_sprite():
    """One metal spike 0.5 wide on a dark plate; rows are several side by side."""
    shapes = [{"type": "rect", "name": "plate", "fill": "#5d5a66", "outline": outline(), "center": [0, 0.04],
               "size": [0.52, 0.08]}]
    shapes.append({"type": "polygon", "name": "spike", "fill": "#c9ccd6", "outline": outline(),
                   "points": [[-0.23, 0.07], [0, 0.48], [0.23, 0.07]]})
    shapes.append({"type": "polygon", "name": "shine", "fill": "#f2f4fa", "points": [[-0.1, 0.1], [-0.01, 0.4], [-0.02, 0.1]]})
    shapes.append({"type": "polygon", "name": "tip", "fill": "#e8433a", "points": [[-0.045, 0.4], [0, 0.48], [0.045, 0.4]]})
    return {"name": "spike", "shapes": shapes}


def saw_sprite(radius):
    teeth = 14
    pts = []
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        rr = radius if i % 2 == 0 else radius * 0.82
        pts.append([rnd(rr * math.cos(a)), rnd(rr * math.sin(a))])
    shapes = [{"type": "polygon", "name": "blade", "fill": "#c9ccd6", "outline": outline(), "points": pts},
              {"type": "circle", "name": "face", "fill": "#aeb2bf", "center": [0, 0], "radius": rnd(radius * 0.66)},
              {"type": "ellipse", "name": "shine", "fill": "#e9ecf4", "center": [rnd(-radius * 0.25), rnd(radius * 0.3)],
               "radii": [rnd(radius * 0.28), rnd(radius * 0.12)], "rotation": 35},
              {"type": "circle", "name": "hub", "fill": "#5d5a66", "outline": outline(), "center": [0, 0],
               "radius": rnd(radius * 0.2)},
              {"type": "circle", "name": "bolt", "fill": "#2b2233", "center": [0, 0], "radius": rnd(radius * 0.07)}]
    return {"name": "saw", "shapes": shapes}


def saw_slot_sprite(width):
    return {"name": "saw slot", "shapes": [
        {"type": "roundrect", "fill": "#3d2616", "outline": outline(), "center": [0, 0], "size": [rnd(width), 0.14],
         "radius": 0.06}]}


def mace_sprite():
    r = 0.6
    shapes = []
    for i in range(8):
        a = i * math.pi / 4
        c, s = math.cos(a), math.sin(a)
        px, py = -s, c
        shapes.append({"type": "polygon", "name": "stud", "fill": "#c9ccd6", "outline": outline(), "points": [
            [rnd(c * r * 0.8 + px * 0.13), rnd(s * r * 0.8 + py * 0.13)], [rnd(c * r * 1.3), rnd(s * r * 1.3)],
            [rnd(c * r * 0.8 - px * 0.13), rnd(s * r * 0.8 - py * 0.13)]]})
    shapes.append({"type": "circle", "name": "ball", "fill": "#6b6876", "outline": outline(0.05), "center": [0, 0], "radius": r})
    shapes.append({"type": "ellipse", "name": "shine", "fill": "#8d8a99", "center": [-0.2, 0.24], "radii": [0.2, 0.1],
                   "rotation": 30})
    return {"name": "mace", "shapes": shapes}


def mace_face_sprite(smile):
    shapes = [{"type": "ellipse", "fill": "#ffffff", "outline": outline(0.03), "center": [-0.2, 0.08], "radii": [0.12, 0.14]},
              {"type": "ellipse", "fill": "#ffffff", "outline": outline(0.03), "center": [0.2, 0.08], "radii": [0.12, 0.14]},
              {"type": "circle", "fill": INK, "center": [-0.17, 0.05], "radius": 0.06},
              {"type": "circle", "fill": INK, "center": [0.17, 0.05], "radius": 0.06}]
    if smile:
        pts = []
        for i in range(9):
            a = math.pi + i * math.pi / 8
            pts.append([rnd(0.22 * math.cos(a)), rnd(-0.16 + 0.14 * math.sin(a))])
        shapes.append({"type": "polygon", "name": "grin", "fill": "#e8433a", "outline": outline(0.03), "points": pts})
    else:
        shapes.append({"type": "polygon", "name": "brow", "fill": INK, "points": [[-0.34, 0.3], [-0.06, 0.2], [-0.08, 0.25], [-0.32, 0.35]]})
        shapes.append({"type": "polygon", "name": "brow", "fill": INK, "points": [[0.34, 0.3], [0.06, 0.2], [0.08, 0.25], [0.32, 0.35]]})
        shapes.append({"type": "rect", "name": "mouth", "fill": INK, "center": [0, -0.22], "size": [0.26, 0.05]})
    return {"name": "mace face, " + ("smiling" if smile else "frowning"), "shapes": shapes}


def chain_sprite():
    """A chain one unit long from its origin upwards, stretched by its tether to reach the anchor."""
    return {"name": "chain", "shapes": [
        {"type": "rect", "fill": "#5d5a66", "outline": outline(0.025), "center": [0, 0.5], "size": [0.1, 1]},
        {"type": "rect", "fill": "#8d8a99", "center": [-0.015, 0.5], "size": [0.025, 0.98]}]}


def pivot_sprite():
    return {"name": "pivot", "shapes": [
        {"type": "roundrect", "fill": "#8a5a3b", "outline": outline(), "center": [0, 0.12], "size": [0.9, 0.3], "radius": 0.08},
        {"type": "circle", "fill": "#6b6876", "outline": outline(0.03), "center": [0, 0], "radius": 0.13},
        {"type": "circle", "fill": INK, "center": [0, 0], "radius": 0.04}]}


def beam_sprite(width):
    return {"name": "beam", "shapes": [
        {"type": "rect", "fill": "#8a5a3b", "outline": outline(), "center": [0, 0], "size": [rnd(width), 0.3]},
        {"type": "rect", "fill": "#a87048", "center": [0, 0.07], "size": [rnd(width - 0.1), 0.06]},
        {"type": "circle", "fill": INK, "center": [rnd(-width / 2 + 0.2), 0], "radius": 0.04},
        {"type": "circle", "fill": INK, "center": [rnd(width / 2 - 0.2), 0], "radius": 0.04}]}


def post_sprite(height):
    return {"name": "post", "shapes": [
        {"type": "rect", "fill": "#8a5a3b", "outline": outline(), "center": [0, rnd(height / 2)], "size": [0.22, rnd(height)]},
        {"type": "rect", "fill": "#a87048", "center": [-0.04, rnd(height / 2)], "size": [0.05, rnd(height - 0.1)]}]}


def coin_sprite():
    return {"name": "coin", "shapes": [
        {"type": "circle", "fill": "#f2b62e", "outline": {"color": "#8a5a12", "width": 0.04}, "center": [0, 0], "radius": 0.26},
        {"type": "circle", "fill": "#ffd84a", "center": [0, 0], "radius": 0.19},
        {"type": "roundrect", "fill": "#f2b62e", "center": [0, 0], "size": [0.07, 0.22], "radius": 0.03},
        {"type": "ellipse", "fill": "#fff3b0", "center": [-0.09, 0.1], "radii": [0.06, 0.03], "rotation": 35}]}


def chest_sprite():
    return {"name": "chest", "shapes": [
        {"type": "rect", "fill": "#8a5a3b", "outline": outline(), "center": [0, 0.22], "size": [0.9, 0.44]},
        {"type": "rect", "fill": "#a87048", "center": [0, 0.3], "size": [0.82, 0.05]},
        {"type": "rect", "fill": "#f2b62e", "outline": outline(0.03), "center": [-0.3, 0.22], "size": [0.08, 0.44]},
        {"type": "rect", "fill": "#f2b62e", "outline": outline(0.03), "center": [0.3, 0.22], "size": [0.08, 0.44]}]}


def chest_lid_sprite():
    # Drawn about the hinge at its back edge, so that turning the lid opens it.
    return {"name": "chest lid", "shapes": [
        {"type": "roundrect", "fill": "#8a5a3b", "outline": outline(), "center": [0.45, 0.13], "size": [0.94, 0.26], "radius": 0.1},
        {"type": "rect", "fill": "#f2b62e", "outline": outline(0.03), "center": [0.15, 0.13], "size": [0.08, 0.26]},
        {"type": "rect", "fill": "#f2b62e", "outline": outline(0.03), "center": [0.75, 0.13], "size": [0.08, 0.26]},
        {"type": "roundrect", "fill": "#ffd84a", "outline": outline(0.03), "center": [0.9, 0.02], "size": [0.12, 0.16], "radius": 0.03}]}


def eye_white_sprite():
    return {"name": "watching eye", "shapes": [
        {"type": "ellipse", "fill": "#ffffff", "outline": outline(0.04), "center": [0, 0], "radii": [0.2, 0.24]}]}


def eye_pupil_sprite():
    return {"name": "watching eye's pupil", "shapes": [
        {"type": "circle", "fill": INK, "center": [0, 0], "radius": 0.09},
        {"type": "circle", "fill": "#ffffff", "center": [0.03, 0.03], "radius": 0.025}]}


def eye_lid_sprite():
    return {"name": "watching eye's lid", "shapes": [
        {"type": "ellipse", "fill": "#3f8a2f", "outline": outline(0.03), "center": [0, 0.2], "radii": [0.22, 0.1]}]}


def eye_bush_sprite():
    """A dark bush that the watching eyes peer out of."""
    shapes = []
    blobs = [(-0.7, 0.45, 0.5), (0, 0.7, 0.75), (0.72, 0.5, 0.55), (-0.3, 0.3, 0.45), (0.35, 0.3, 0.45)]
    for cx, cy, rr in blobs:
        shapes.append({"type": "circle", "outline": outline(0.08), "center": [cx, cy], "radius": rr})
    for cx, cy, rr in blobs:
        shapes.append({"type": "circle", "fill": "#2f7a34", "center": [cx, cy], "radius": rr})
    for cx, cy, rr in blobs[:3]:
        shapes.append({"type": "circle", "fill": "#3e9444", "center": [rnd(cx - rr * 0.25), rnd(cy + rr * 0.3)],
                       "radius": rnd(rr * 0.4)})
    return {"name": "bush with eyes", "shapes": shapes}


def stone_sprite():
    return {"name": "stone", "shapes": [
        {"type": "ellipse", "fill": "#8d8a86", "outline": outline(), "center": [0, 0.18], "radii": [0.36, 0.22]},
        {"type": "ellipse", "fill": "#aaa7a2", "center": [-0.1, 0.26], "radii": [0.14, 0.06]}]}


def pine_sprite():
    shapes = [{"type": "rect", "name": "trunk", "fill": "#8a5a3b", "outline": outline(), "center": [0, 0.3], "size": [0.24, 0.6]}]
    for i, (w, y0, h) in enumerate([(1.3, 0.45, 1.1), (1.05, 1.05, 1.0), (0.75, 1.6, 0.9)]):
        shapes.append({"type": "polygon", "outline": outline(0.06), "fill": "#3f9a4a" if i % 2 == 0 else "#48a853",
                       "points": [[rnd(-w / 2), rnd(y0)], [rnd(w / 2), rnd(y0)], [0, rnd(y0 + h)]]})
        shapes.append({"type": "polygon", "fill": "#5cbf64", "points": [[rnd(-w / 2 + 0.12), rnd(y0 + 0.06)],
                       [rnd(-w / 8), rnd(y0 + 0.06)], [rnd(-0.04), rnd(y0 + h * 0.8)]]})
    return {"name": "pine", "shapes": shapes}


def flower_bush_sprite():
    r = random.Random(5)
    blobs = [(-0.45, 0.25, 0.32), (0, 0.4, 0.45), (0.45, 0.26, 0.34)]
    shapes = [{"type": "circle", "outline": outline(0.08), "center": [x, y], "radius": rr} for x, y, rr in blobs]
    shapes += [{"type": "circle", "fill": "#4fa83a", "center": [x, y], "radius": rr} for x, y, rr in blobs]
    for _ in range(9):
        x, y = r.uniform(-0.6, 0.6), r.uniform(0.15, 0.7)
        shapes.append({"type": "circle", "fill": r.choice(["#ff8fb1", "#ffffff", "#ffd84a"]), "center": [rnd(x), rnd(y)],
                       "radius": 0.06})
        shapes.append({"type": "circle", "fill": "#f29a2e", "center": [rnd(x), rnd(y)], "radius": 0.025})
    return {"name": "bush with flowers", "shapes": shapes}


def write_pictures():
    write("sprites/pine.json", pine_sprite())
    write("sprites/flower_bush.json", flower_bush_sprite())
    write("sprites/spike.json", spike_sprite())
    write("sprites/saw.json", saw_sprite(0.68))
    write("sprites/saw_slot.json", saw_slot_sprite(1.5))
    write("sprites/mace.json", mace_sprite())
    write("sprites/mace_frown.json", mace_face_sprite(False))
    write("sprites/mace_smile.json", mace_face_sprite(True))
    write("sprites/chain.json", chain_sprite())
    write("sprites/pivot.json", pivot_sprite())
    write("sprites/coin.json", coin_sprite())
    write("sprites/chest.json", chest_sprite())
    write("sprites/chest_lid.json", chest_lid_sprite())
    write("sprites/eye_white.json", eye_white_sprite())
    write("sprites/eye_pupil.json", eye_pupil_sprite())
    write("sprites/eye_lid.json", eye_lid_sprite())
    write("sprites/eye_bush.json", eye_bush_sprite())
    write("sprites/stone.json", stone_sprite())


# ---------------------------------------------------------------------------------------------
# Animations
# ---------------------------------------------------------------------------------------------

def write_animations():
    write("animations/coin.json", {
        "parameters": {"Collect": {"type": "trigger"}},
        "states": {"Spin": {"clip": "spin"}, "Taken": {}},
        "defaultState": "Spin",
        "transitions": [{"from": "Spin", "to": "Taken", "conditions": [{"parameter": "Collect"}]}],
        "clips": {"spin": {"length": 1.2, "loop": True, "curves": [
            {"path": "Picture", "property": "scale", "keys": [[0, [1, 1]], [0.3, [0.25, 1]], [0.6, [1, 1]], [0.9, [0.25, 1]],
                                                               [1.2, [1, 1]]]}]}}})
    write("animations/chest.json", {
        "parameters": {"Open": {"type": "bool", "default": False}},
        "states": {"Closed": {}, "Opening": {"clip": "open"}},
        "defaultState": "Closed",
        "transitions": [{"from": "Closed", "to": "Opening", "conditions": [{"parameter": "Open", "is": True}]}],
        "clips": {"open": {"length": 0.35, "curves": [
            {"path": "Lid", "property": "rotation", "keys": [[0, 0], [0.35, 115]]}],
            "events": [{"time": 0.15, "operation": "OnChestOpened"}]}}})
    write("animations/mace.json", {
        "parameters": {"Smile": {"type": "trigger"}, "Reset": {"type": "trigger"}},
        "states": {"Frown": {"clip": "frown"}, "Smile": {"clip": "smile"}},
        "defaultState": "Frown",
        "transitions": [{"from": "Frown", "to": "Smile", "conditions": [{"parameter": "Smile"}]},
                        {"from": "Smile", "to": "Frown", "conditions": [{"parameter": "Reset"}]}],
        "clips": {"frown": {"length": 0.1, "curves": [{"path": "Face", "property": "sprite", "keys": [[0, "sprites/mace_frown.json"]]}]},
                  "smile": {"length": 0.1, "curves": [{"path": "Face", "property": "sprite", "keys": [[0, "sprites/mace_smile.json"]]}]}}})


# ---------------------------------------------------------------------------------------------
# Small templates the pieces use
# ---------------------------------------------------------------------------------------------

# How far from its animator's object each animated thing is ever drawn, in world units: a coin's picture,
# and a drifting cloud (its puff is under 3 units wide at its largest and drifts 2 units from its art).
COIN_REACH = 1
CLOUD_REACH = 6


def culled_animator(aid, controller, reach):
    """An animator that writes its pose only while its object, grown by `reach`, is in the camera's view:
    its time and events run on out of view, so gameplay hears every event and it comes back in phase."""
    animator = {"type": "Animator", "id": aid} if aid else {"type": "Animator"}
    animator.update({"m_Controller": controller, "m_CullingMode": "inView", "m_CullRadius": reach})
    return animator


def write_effect_templates():
    write("templates/dust.json", {
        "name": "SlamDust",
        "components": [{"type": "ParticleSystem", "id": "dust", "m_SortingLayer": "Foreground", "m_SortingOrder": 5,
                        "m_PlayOnAwake": True, "m_Looping": False, "m_Duration": 0.8, "m_RateOverTime": 0,
                        "m_Bursts": [{"time": 0, "count": 18}], "m_StartLifetime": [0.4, 0.8], "m_StartSpeed": [1.5, 3.5],
                        "m_StartSize": [0.15, 0.3], "m_StartColor": "#d8c3a5", "m_GravityModifier": 0.3,
                        "m_Direction": 90, "m_Spread": 80, "m_ShapeRadius": 0.3, "m_SizeOverLifetime": 1.6,
                        "m_ColorOverLifetime": [{"t": 0, "color": "#ffffffff"}, {"t": 1, "color": "#ffffff00"}],
                        "m_MaxParticles": 30, "m_DestroyWhenDone": True}]})
    write("templates/spilled_coin.json", {
        "name": "SpilledCoin",
        "components": [
            {"type": "Rigidbody2D", "id": "body", "m_FreezeRotation": True, "m_GravityScale": 1.5},
            {"type": "CircleCollider2D", "id": "pickUp", "m_IsTrigger": True, "m_Radius": 0.3},
            culled_animator("animator", "animations/coin.json", COIN_REACH),
            {"type": "CoinRigidbody2D", "m_ParticleSystem": "#sparkle", "m_SpriteRenderer": "#picture",
             "m_Collider2D": "#pickUp", "m_Animator": "#animator", "m_Rigidbody2D": "#body", "m_SecondCollider2D": "#rim"}],
        "children": [
            {"name": "Picture", "components": [{"type": "SpriteRenderer", "id": "picture", "m_Sprite": "sprites/coin.json",
                                                "m_SortingLayer": "Foreground", "m_SortingOrder": 2}]},
            # The rim rests on the ground; on the ragdoll layer it never pushes the runner.
            {"name": "Rim", "layer": "Ragdoll",
             "components": [{"type": "CircleCollider2D", "id": "rim", "m_Radius": 0.22, "m_Bounciness": 0.3}]},
            sparkle()]})


def sparkle():
    return {"name": "Sparkle", "components": [
        {"type": "ParticleSystem", "id": "sparkle", "m_SortingLayer": "Foreground", "m_SortingOrder": 6,
         "m_PlayOnAwake": False, "m_Looping": False, "m_Duration": 0.5, "m_RateOverTime": 0,
         "m_Bursts": [{"time": 0, "count": 10}], "m_StartLifetime": [0.25, 0.45], "m_StartSpeed": [1.5, 3],
         "m_StartSize": [0.06, 0.12], "m_StartColor": "#fff3b0", "m_GravityModifier": 0, "m_Spread": 180,
         "m_ShapeRadius": 0.1, "m_SizeOverLifetime": 0.2, "m_MaxParticles": 12}]}


# ---------------------------------------------------------------------------------------------
# Piece builder
# ---------------------------------------------------------------------------------------------

class Piece:
    """One terrain piece: its ground is a list of runs [x0, x1) at a height; the rest are hazards,
    pick-ups and scenery placed in the piece's own coordinates (x from 0 to its width)."""

    def __init__(self, name, width, weight, seed):
        self.name, self.width, self.weight = name, width, weight
        self.children = []
        self.rand = random.Random(seed)
        self.ids = {}
        self.runs = []

    def uid(self, base):
        n = self.ids.get(base, 0) + 1
        self.ids[base] = n
        return "%s%d" % (base, n)

    # -- ground -----------------------------------------------------------------------------
    def ground(self, x0, x1, top=GROUND_TOP):
        """A run of ground from x0 to x1 with its grass at `top`; its picture is made when the piece is
        saved, once it is known which of its sides show."""
        width, height = x1 - x0, top - GROUND_BOTTOM
        self.runs.append((x0, x1, top, len(self.children)))
        self.children.append({
            "name": "Ground", "tag": "Ground", "layer": "Ground",
            "position": [rnd((x0 + x1) / 2), rnd((top + GROUND_BOTTOM) / 2)],
            "components": [
                {"type": "PolygonCollider2D", "m_Points": ground_outline(width, height)},
                {"type": "SpriteRenderer", "m_Sprite": None, "m_SortingLayer": "Ground", "m_SortingOrder": 0}]})

    def ground_pictures(self):
        for x0, x1, top, index in self.runs:
            # A piece's own edges meet the next piece's flat ground.
            left = max([t for a, b, t, _ in self.runs if b == x0] + ([GROUND_TOP] if x0 <= 0 else []), default=-1e9)
            right = max([t for a, b, t, _ in self.runs if a == x1] + ([GROUND_TOP] if x1 >= self.width else []),
                        default=-1e9)
            lw, rw = left < top, right < top
            width, height = x1 - x0, top - GROUND_BOTTOM
            key = "ground_%sx%s%s%s" % (fmt(width), fmt(height), "_l" if lw else "", "_r" if rw else "")
            sprite = "sprites/pieces/%s.json" % key
            if key not in WRITTEN:
                write(sprite, ground_sprite(width, height, int(width * 10 + height * 100), lw, rw))
                WRITTEN.add(key)
            self.children[index]["components"][1]["m_Sprite"] = sprite

    def pit(self, x0, x1, water=False):
        """The inside of a gap: its back wall and a floor deep enough that a fall there is fatal."""
        width = x1 - x0
        key = "hole_%s" % fmt(width)
        sprite = "sprites/pieces/%s.json" % key
        if key not in WRITTEN:
            write(sprite, hole_sprite(width, seed=int(width * 10)))
            WRITTEN.add(key)
        cx = rnd((x0 + x1) / 2)
        self.children.append({"name": "Pit", "position": [cx, -1], "components": [
            {"type": "SpriteRenderer", "m_Sprite": sprite, "m_SortingLayer": "Ground", "m_SortingOrder": -5}]})
        self.children.append({"name": "PitFloor", "tag": "Ground", "layer": "Ground", "position": [cx, -2.15],
                              "components": [{"type": "BoxCollider2D", "m_Size": [rnd(width), 1.7]}]})
        if water:
            wkey = "water_%s" % fmt(width)
            wsprite = "sprites/pieces/%s.json" % wkey
            if wkey not in WRITTEN:
                write(wsprite, water_sprite(width))
                WRITTEN.add(wkey)
            wid = self.uid("pool")
            self.children.append({"name": "Water", "position": [cx, 0], "components": [
                {"type": "BoxCollider2D", "id": wid, "m_Size": [rnd(width), 1.0], "m_IsTrigger": True},
                {"type": "Water", "m_Collider2D": "#" + wid},
                {"type": "SpriteRenderer", "m_Sprite": wsprite, "m_SortingLayer": "Foreground", "m_SortingOrder": 0}]})

    # -- hazards ----------------------------------------------------------------------------
    def spikes(self, x, count, top=GROUND_TOP):
        """A row of `count` spikes, 0.5 units each, starting at x."""
        width = 0.5 * count
        cid, jid = self.uid("spikeCollider"), self.uid("spikeJoint")
        art = [{"name": "Spike", "position": [rnd(-width / 2 + 0.25 + 0.5 * i), 0], "components": [
            {"type": "SpriteRenderer", "m_Sprite": "sprites/spike.json", "m_SortingLayer": "Ground", "m_SortingOrder": 3}]}
            for i in range(count)]
        self.children.append({"name": "Spikes", "position": [rnd(x + width / 2), rnd(top)], "components": [
            {"type": "Rigidbody2D", "m_BodyType": "static"},
            {"type": "BoxCollider2D", "id": cid, "m_Size": [rnd(width - 0.08), 0.4], "m_Offset": [0, 0.2]},
            {"type": "FixedJoint2D", "id": jid},
            {"type": "Spike", "m_Collider2D": "#" + cid, "m_FixedJoint2D": "#" + jid}], "children": art})

    def saw_object(self, name, position, clockwise=True, extra=None, order=3):
        cid, aid, oid = self.uid("sawBlade"), self.uid("sawAudio"), self.uid("sawArt")
        components = [
            {"type": "CircleCollider2D", "id": cid, "m_Radius": 0.62},
            {"type": "AudioSource", "id": aid, "m_Volume": 0.5},
            {"type": "Saw", "m_Collider2D": "#" + cid, "m_AudioSource": "#" + aid, "targetRotation": "#" + oid,
             "m_Speed": 6, "m_RotateClockwise": clockwise}]
        if extra:
            components = extra + components
        return {"name": name, "position": position, "components": components, "children": [
            {"id": oid, "name": "Blade", "components": [
                {"type": "SpriteRenderer", "m_Sprite": "sprites/saw.json", "m_SortingLayer": "Ground", "m_SortingOrder": order}]}]}

    def saw(self, x, sunk=0.12, top=GROUND_TOP):
        """A saw turning in a slot of the ground, its centre `sunk` units under the grass line."""
        self.children.append({"name": "SawSlot", "position": [rnd(x), rnd(top - 0.02)], "components": [
            {"type": "SpriteRenderer", "m_Sprite": "sprites/saw_slot.json", "m_SortingLayer": "Ground", "m_SortingOrder": 2}]})
        # Behind the ground, so that only the part above the grass shows.
        self.children.append(self.saw_object("Saw", [rnd(x), rnd(top - sunk)], order=-1))

    def moving_saw(self, x0, x1, speed, delay=0.3, top=GROUND_TOP, sunk=0.12):
        """A saw sliding to and fro in a long groove of the ground between x0 and x1."""
        pid = self.uid("sawPath")
        a, b = self.uid("sawPointA"), self.uid("sawPointB")
        fid = self.uid("sawFollower")
        bid = self.uid("sawBody")
        y = top - sunk
        saw = self.saw_object("Saw", [rnd(x0), rnd(y)], order=-1, extra=[
            {"type": "Rigidbody2D", "id": bid, "m_BodyType": "kinematic"},
            {"type": "PathFollower", "id": fid, "m_PathDefinition": "#" + pid}])
        self.children.append({"name": "SawGroove", "position": [rnd((x0 + x1) / 2), rnd(top - 0.02)],
                              "scale": [rnd((x1 - x0 + 1.5) / 1.5), 1], "components": [
            {"type": "SpriteRenderer", "m_Sprite": "sprites/saw_slot.json", "m_SortingLayer": "Ground", "m_SortingOrder": 2}]})
        self.children.append({"name": "SawPath", "components": [
            {"type": "PathDefinition", "id": pid, "m_Points": ["#" + a, "#" + b]}], "children": [
            {"name": "A", "position": [rnd(x0), rnd(y)], "components": [{"type": "PathPoint", "id": a, "speed": speed, "delay": delay}]},
            {"name": "B", "position": [rnd(x1), rnd(y)], "components": [{"type": "PathPoint", "id": b, "speed": speed, "delay": delay}]}]})
        self.children.append(saw)

    def mace_object(self, start, follower, anchor=None):
        """The mace itself; with an anchor, a chain from the ball to it."""
        cid, aid, fid = self.uid("maceBall"), self.uid("maceFace"), follower["id"]
        children = []
        if anchor:
            children.append({"name": "Chain", "components": [
                {"type": "Tether", "m_Anchor": "#" + anchor, "m_Length": 1},
                {"type": "SpriteRenderer", "m_Sprite": "sprites/chain.json", "m_SortingLayer": "Ground",
                 "m_SortingOrder": 5}]})
        children += [
            {"name": "Ball", "components": [
                {"type": "SpriteRenderer", "m_Sprite": "sprites/mace.json", "m_SortingLayer": "Ground", "m_SortingOrder": 6}]},
            {"name": "Face", "components": [
                {"type": "SpriteRenderer", "m_Sprite": "sprites/mace_frown.json", "m_SortingLayer": "Ground", "m_SortingOrder": 7}]}]
        return {"name": "Mace", "position": start, "components": [
            {"type": "Rigidbody2D", "m_GravityScale": 0, "m_FreezeRotation": True, "m_Mass": 1000},
            {"type": "CircleCollider2D", "id": cid, "m_Radius": MACE_RADIUS},
            culled_animator(aid, "animations/mace.json", MACE_RADIUS + 1),
            follower,
            {"type": "Mace", "m_Collider2D": "#" + cid, "m_Animator": "#" + aid, "m_PathFollower": "#" + fid,
             "m_ParticleSystem": "templates/dust.json"}], "children": children}

    def dropping_mace(self, x, trigger_ahead, hang=6.2, down_time=3.0, top=GROUND_TOP):
        """A mace hanging under a beam that drops when the runner comes within `trigger_ahead` units,
        lies on the ground for `down_time` seconds (jump it there) and is pulled back up."""
        pid, up, down = self.uid("macePath"), self.uid("maceTop"), self.uid("maceBottom")
        fid = self.uid("maceFollower")
        bottom = top + MACE_RADIUS - 0.08  # into the grass a little, so that it touches the ground
        # A small arrival radius: the follower stops where it comes within it, and the ball must end
        # on the ground, not hovering over it.
        follower = {"type": "PathFollower", "id": fid, "m_PathDefinition": "#" + pid, "m_Smart": True, "m_Step": 0.02,
                    # The range box reaches from trigger_ahead left of the mace to past it, and high and
                    # low enough to hold the runner while the mace falls and lies there.
                    "m_RangeSize": [rnd(trigger_ahead + 3), 14, 1], "m_RangeOffset": [rnd(-(trigger_ahead - 3) / 2), -3, 0]}
        self.children.append({"name": "MacePath", "components": [
            {"type": "PathDefinition", "id": pid, "m_Points": ["#" + up, "#" + down]}], "children": [
            {"name": "Top", "position": [rnd(x), rnd(hang)], "components": [
                # No pause up here: the follower arrives at its first point as the runner comes into
                # range, and a pause would hold the drop until a fast runner is under it.
                {"type": "PathPoint", "id": up, "speed": 1.5, "delay": 0.0}]},
            {"name": "Bottom", "position": [rnd(x), rnd(bottom)], "components": [
                {"type": "PathPoint", "id": down, "moveType": "Acceleration", "acceleration": 0.03, "maxSpeed": 0.5,
                 "delay": down_time}]}]})
        anchor = self.uid("maceAnchor")
        beam_art(2)
        self.children.append({"id": anchor, "name": "Beam", "position": [rnd(x), rnd(hang + 1.5)], "components": [
            {"type": "SpriteRenderer", "m_Sprite": "sprites/pieces/beam_2.json", "m_SortingLayer": "Ground",
             "m_SortingOrder": 8}]})
        self.children.append(self.mace_object([rnd(x), rnd(hang)], follower, anchor))

    def swinging_mace(self, x, pivot_height, length, swing, period):
        """A mace on a chain from a pivot at (x, pivot_height), swinging `swing` degrees either side
        in about `period` seconds a round trip: its lowest point clears a runner that stays on the
        ground; a jump under it is what kills."""
        pid = self.uid("swingPath")
        fid = self.uid("swingFollower")
        anchor = self.uid("swingPivot")
        n = 9
        points, kids = [], []
        arc = 2 * math.radians(swing) * length
        for i in range(n):
            t = -1 + 2 * i / (n - 1)
            angle = math.radians(swing) * t
            px, py = x + length * math.sin(angle), pivot_height - length * math.cos(angle)
            point = self.uid("swingPoint")
            points.append("#" + point)
            # Faster at the bottom of the swing, as a pendulum goes: the mean speed covers the arc
            # twice a period.
            speed = 2 * arc / period * (1.3 - 0.6 * t * t)
            kids.append({"name": "P%d" % i, "position": [rnd(px), rnd(py)], "components": [
                {"type": "PathPoint", "id": point, "speed": rnd(speed)}]})
        follower = {"type": "PathFollower", "id": fid, "m_PathDefinition": "#" + pid, "m_Step": 0.12}
        self.children.append({"name": "SwingPath", "components": [
            {"type": "PathDefinition", "id": pid, "m_Points": points}], "children": kids})
        self.children.append({"id": anchor, "name": "Pivot", "position": [rnd(x), rnd(pivot_height)], "components": [
            {"type": "SpriteRenderer", "m_Sprite": "sprites/pivot.json", "m_SortingLayer": "Ground", "m_SortingOrder": 8}]})
        start = (x - length * math.sin(math.radians(swing)), pivot_height - length * math.cos(math.radians(swing)))
        self.children.append(self.mace_object([rnd(start[0]), rnd(start[1])], follower, anchor))

    # -- pick-ups and scenery ---------------------------------------------------------------
    def coin(self, x, y):
        """A coin: its sparkle on its own object (kept until the sparkle is over) and its picture on a
        child, which the spin animates; two objects, since a piece may hold a few dozen coins."""
        cid, aid, pid, sid = self.uid("coinTrigger"), self.uid("coinAnimator"), self.uid("coinPicture"), self.uid("coinSparkle")
        sp = sparkle()["components"][0]
        sp["id"] = sid
        self.children.append({"name": "Coin", "position": [rnd(x), rnd(y)], "components": [
            {"type": "CircleCollider2D", "id": cid, "m_IsTrigger": True, "m_Radius": 0.3},
            culled_animator(aid, "animations/coin.json", COIN_REACH),
            sp,
            {"type": "Coin", "m_ParticleSystem": "#" + sid, "m_SpriteRenderer": "#" + pid, "m_Collider2D": "#" + cid,
             "m_Animator": "#" + aid}], "children": [
            {"name": "Picture", "components": [{"type": "SpriteRenderer", "id": pid, "m_Sprite": "sprites/coin.json",
                                                "m_SortingLayer": "Foreground", "m_SortingOrder": 1}]}]})

    def coin_line(self, x0, count, y=GROUND_TOP + 0.75, step=0.8):
        for i in range(count):
            self.coin(x0 + i * step, y)

    def coin_arc(self, x_take_off, speed=6.5, count=7, top=GROUND_TOP):
        """Coins along the path of the runner's middle in a jump taken at x_take_off at `speed`."""
        g, v0 = 9.81 * 3, 10.0
        airtime = 2 * v0 / g
        for i in range(count):
            t = airtime * (i + 0.5) / count
            h = v0 * t - g * t * t / 2
            self.coin(x_take_off + speed * t, top + 0.75 + h)

    def chest(self, x, top=GROUND_TOP, coins=(4, 7)):
        aid, cid, pid, sid, bid = (self.uid("chestAnimator"), self.uid("chestTouch"), self.uid("chestPicture"),
                                   self.uid("chestSpawn"), self.uid("chestBurst"))
        burst = sparkle()
        burst["name"] = "Burst"
        burst["components"][0]["id"] = bid
        burst["components"][0]["m_Bursts"] = [{"time": 0, "count": 16}]
        burst["position"] = [0, 0.5]
        self.children.append({"name": "Chest", "position": [rnd(x), rnd(top)], "components": [
            {"type": "BoxCollider2D", "id": cid, "m_IsTrigger": True, "m_Size": [0.9, 0.8], "m_Offset": [0, 0.4]},
            culled_animator(aid, "animations/chest.json", 2),
            {"type": "Chest", "m_Animator": "#" + aid, "m_Collider2D": "#" + cid, "m_SpriteRenderer": "#" + pid,
             "m_MinimumCoins": coins[0], "m_MaximumCoins": coins[1], "m_CoinRigidbody2D": "templates/spilled_coin.json",
             "m_SpawnPoint": "#" + sid, "m_ParticleSystem": "#" + bid,
             # Thrown forward, ahead of the runner that opened the chest, to be caught as it runs on.
             "m_RandomForceXMinimum": 1.4, "m_RandomForceXMaximum": 2.8,
             "m_RandomForceYMinimum": 2.5, "m_RandomForceYMaximum": 4.0}], "children": [
            {"name": "Box", "components": [{"type": "SpriteRenderer", "id": pid, "m_Sprite": "sprites/chest.json",
                                             "m_SortingLayer": "Ground", "m_SortingOrder": 4}]},
            {"name": "Lid", "position": [-0.45, 0.44], "components": [
                {"type": "SpriteRenderer", "m_Sprite": "sprites/chest_lid.json", "m_SortingLayer": "Ground",
                 "m_SortingOrder": 5}]},
            {"id": sid, "name": "SpawnPoint", "position": [0, 0.9]},
            burst]})

    def eyes(self, x, top=GROUND_TOP, scale=1.0):
        """A bush in the scenery with two eyes that follow the runner; the bush, their parent, is where
        they look out from."""
        kids = []
        for ex in (-0.28, 0.28):
            pid, lid = self.uid("eyePupil"), self.uid("eyeLid")
            kids.append({"name": "Eye", "position": [rnd(ex), 0.75], "components": [
                {"type": "Eye", "m_Pupil": "#" + pid, "m_Eyelid": "#" + lid, "m_Radius": 0.1,
                 "m_MaximumDistance": 14, "m_Speed": 0.05, "m_DeadSpeed": 0.02, "m_DeadPosition": [0, -0.1, 0]},
                {"type": "SpriteRenderer", "m_Sprite": "sprites/eye_white.json", "m_SortingLayer": "Background",
                 "m_SortingOrder": -18}], "children": [
                {"id": pid, "name": "Pupil", "components": [
                    {"type": "SpriteRenderer", "m_Sprite": "sprites/eye_pupil.json", "m_SortingLayer": "Background",
                     "m_SortingOrder": -17}]},
                {"id": lid, "name": "Eyelid", "components": [
                    {"type": "SpriteRenderer", "m_Sprite": "sprites/eye_lid.json", "m_SortingLayer": "Background",
                     "m_SortingOrder": -16}]}]})
        self.children.append({"name": "WatchingBush", "position": [rnd(x), rnd(top - 0.1)], "scale": [scale, scale],
                              "components": [{"type": "SpriteRenderer", "m_Sprite": "sprites/eye_bush.json",
                                              "m_SortingLayer": "Background", "m_SortingOrder": -19}],
                              "children": kids})

    def decor(self, sprite, x, top=GROUND_TOP, order=-20, scale=1.0):
        obj = {"name": os.path.basename(sprite).split(".")[0].title().replace("_", ""), "position": [rnd(x), rnd(top)],
               "components": [{"type": "SpriteRenderer", "m_Sprite": sprite, "m_SortingLayer": "Background",
                               "m_SortingOrder": order}]}
        if scale != 1.0:
            obj["scale"] = [scale, scale]
        self.children.append(obj)

    def post(self, x, height, top=GROUND_TOP):
        key = "post_%s" % fmt(height)
        if key not in WRITTEN:
            write("sprites/pieces/%s.json" % key, post_sprite(height))
            WRITTEN.add(key)
        self.decor("sprites/pieces/%s.json" % key, x, top, order=-22)

    def save(self):
        self.ground_pictures()
        data = {"name": self.name, "components": [
            {"type": "DefaultBlock", "m_Width": self.width, "m_Probability": self.weight}], "children": self.children}
        write("templates/pieces/%s.json" % self.name, data)
        return "templates/pieces/%s.json" % self.name


WRITTEN = set()


def ground_outline(width, height):
    """A run of ground's collider: a box whose top corners are cut a little. Where two runs meet at
    the same height (inside a piece, or where one piece meets the next) the runner's box would catch
    on the corner of the next one as on a wall; cut, the corner lifts it over instead."""
    hw, hh = width / 2, height / 2
    drop, run = 0.04, 0.12
    return [[rnd(-hw), rnd(-hh)], [rnd(hw), rnd(-hh)], [rnd(hw), rnd(hh - drop)], [rnd(hw - run), rnd(hh)],
            [rnd(-hw + run), rnd(hh)], [rnd(-hw), rnd(hh - drop)]]
MACE_RADIUS = 0.55


def fmt(v):
    s = ("%g" % v).replace(".", "_").replace("-", "m")
    return s


def beam_art(width):
    key = "beam_%s" % fmt(width)
    if key not in WRITTEN:
        write("sprites/pieces/%s.json" % key, beam_sprite(width))
        WRITTEN.add(key)


# ---------------------------------------------------------------------------------------------
# The pieces
# ---------------------------------------------------------------------------------------------

def start_piece():
    # The runner starts at x 3 and the second character at 20.5: the ground is flat from left of x 0
    # (where the camera first looks) to past x 37, where the second character leaves the run (it never
    # jumps), but for a small gap behind it that teaches the jump with a sign and coins that show the
    # path; then a low spike pair to try it again.
    p = Piece("start", 56, 1, 1)
    p.ground(-16, 12)
    p.pit(12, 14.2)
    p.ground(14.2, 56)
    p.spikes(45, 2)
    p.decor("sprites/sign_jump.json", 8.5, order=-25)
    p.coin_arc(10.3, speed=5.2, count=6)
    p.coin_line(22, 5)
    p.coin_arc(43.0, speed=6.0, count=5)
    p.decor("sprites/bush_1.json", -6)
    p.decor("sprites/stone.json", 5.5)
    p.decor("sprites/bush_1.json", 28)
    p.decor("sprites/sign_danger.json", 40, order=-25)
    p.decor("sprites/bush_1.json", 52, scale=0.8)
    return p


def pieces():
    out = []

    # Gentle: a meadow of coins and a chest, nothing that kills.
    p = Piece("meadow", 24, 3, 2)
    p.ground(0, 24)
    p.coin_line(3, 5)
    p.chest(14)
    p.coin_line(18, 4, y=GROUND_TOP + 0.75)
    p.decor("sprites/bush_1.json", 9)
    p.decor("sprites/stone.json", 21)
    out.append(p)

    # Gentle: one small gap with a coin arc.
    p = Piece("small_gap", 22, 3, 3)
    p.ground(0, 10)
    p.pit(10, 12.2)
    p.ground(12.2, 22)
    p.decor("sprites/sign_jump.json", 7, order=-25)
    p.coin_arc(8.3, count=6)
    p.decor("sprites/bush_1.json", 17)
    out.append(p)

    # Gentle: two single spikes, far apart.
    p = Piece("lone_spikes", 26, 3, 4)
    p.ground(0, 26)
    p.spikes(7, 2)
    p.spikes(18, 2)
    p.coin_arc(5.2, count=5)
    p.coin_arc(16.2, count=5)
    p.decor("sprites/stone.json", 12)
    out.append(p)

    # Medium: a row of spikes and a saw in the ground.
    p = Piece("spike_row", 26, 2, 5)
    p.ground(0, 26)
    p.decor("sprites/sign_danger.json", 4, order=-25)
    p.spikes(8, 3)
    p.saw(19.5)
    p.coin_arc(6.2, count=6)
    p.coin_line(12.5, 3)
    p.decor("sprites/bush_1.json", 14)
    out.append(p)

    # Medium: two saws turning in the ground.
    p = Piece("saw_pair", 26, 2, 6)
    p.ground(0, 26)
    p.saw(8)
    p.saw(18.5)
    p.coin_arc(5.8, count=6)
    p.coin_arc(16.3, count=6)
    p.eyes(13, scale=0.9)
    out.append(p)

    # Medium: a saw sliding along the ground on a path.
    p = Piece("sliding_saw", 26, 2, 7)
    p.ground(0, 26)
    p.moving_saw(10, 14, speed=1.2, delay=0.4)
    p.coin_line(3, 4)
    p.coin_line(19, 4)
    p.decor("sprites/stone.json", 22)
    out.append(p)

    # Medium: a pool of water to jump.
    p = Piece("pool", 24, 2, 8)
    p.ground(0, 10)
    p.pit(10, 12.6, water=True)
    p.ground(12.6, 24)
    p.coin_arc(8.4, count=7)
    p.eyes(19)
    out.append(p)

    # Medium: stairs up and a drop down, coins on the steps.
    p = Piece("stairs", 32, 2, 9)
    p.ground(0, 8)
    p.ground(8, 14, top=GROUND_TOP + 0.8)
    p.ground(14, 21, top=GROUND_TOP + 1.6)
    p.ground(21, 24, top=GROUND_TOP + 0.8)
    p.ground(24, 32)
    p.coin_line(9, 5, y=GROUND_TOP + 0.8 + 0.75)
    p.coin_line(15, 7, y=GROUND_TOP + 1.6 + 0.75)
    p.coin_line(26, 4)
    p.eyes(30)
    out.append(p)

    # Medium: a mace that drops in the runner's way and lies there to be jumped.
    p = Piece("dropping_mace", 28, 2, 10)
    p.ground(0, 28)
    beam_art(2)
    p.dropping_mace(15, trigger_ahead=10)
    p.coin_arc(12.0, count=7)
    p.decor("sprites/sign_danger.json", 6, order=-25)
    p.chest(24)
    out.append(p)

    # Medium: a mace swinging overhead: stay low under it, jump the spikes before and after.
    p = Piece("swinging_mace", 32, 2, 11)
    p.ground(0, 32)
    p.spikes(6, 2)
    p.swinging_mace(16, GROUND_TOP + 5.6, 3.0, 50, 2.4)
    p.coin_line(12.5, 9, y=GROUND_TOP + 0.7)
    p.spikes(25, 2)
    p.coin_arc(4.2, count=5)
    p.coin_arc(23.2, count=5)
    out.append(p)

    # Medium: a chest on a ledge between two gaps.
    p = Piece("chest_ledge", 28, 2, 12)
    p.ground(0, 8)
    p.pit(8, 10.4)
    p.ground(10.4, 18, top=GROUND_TOP + 0.6)
    p.chest(15, top=GROUND_TOP + 0.6)
    p.pit(18, 20.4)
    p.ground(20.4, 28)
    p.coin_arc(6.3, count=6)
    p.coin_arc(16.3, count=6, top=GROUND_TOP + 0.6)
    out.append(p)

    # Medium: the watching garden: eyes in the bushes while spikes and a saw wait.
    p = Piece("watching_garden", 30, 2, 13)
    p.ground(0, 30)
    p.eyes(5)
    p.spikes(10, 2)
    p.eyes(16, scale=1.2)
    p.saw(22)
    p.eyes(27, scale=0.8)
    p.coin_arc(8.2, count=5)
    p.coin_arc(19.8, count=6)
    out.append(p)

    # Hard: two gaps with a short run between.
    p = Piece("double_gap", 30, 1, 14)
    p.ground(0, 8)
    p.pit(8, 10.8)
    p.ground(10.8, 19)
    p.pit(19, 21.8)
    p.ground(21.8, 30)
    p.coin_arc(6.2, count=6)
    p.coin_arc(17.2, count=6)
    p.decor("sprites/sign_danger.json", 4, order=-25)
    out.append(p)

    # Hard: a spike row, a saw and then water, one after another.
    p = Piece("gauntlet", 40, 1, 15)
    p.ground(0, 24)
    p.spikes(6, 3)
    p.saw(15)
    p.pit(24, 26.6, water=True)
    p.ground(26.6, 40)
    p.spikes(33, 2)
    p.coin_arc(4.2, count=6)
    p.coin_arc(12.8, count=6)
    p.coin_arc(22.4, count=6)
    p.coin_arc(31.2, count=5)
    p.eyes(38)
    out.append(p)

    # Hard: up a step onto a saw-guarded ledge, and a mace dropping before the way down.
    p = Piece("mace_ledge", 38, 1, 16)
    p.ground(0, 9)
    p.ground(9, 28, top=GROUND_TOP + 1.0)
    p.saw(16, top=GROUND_TOP + 1.0)
    p.dropping_mace(24, trigger_ahead=9, top=GROUND_TOP + 1.0, hang=7.0)
    p.ground(28, 38)
    p.coin_line(10, 3, y=GROUND_TOP + 1.75)
    p.coin_arc(13.8, count=6, top=GROUND_TOP + 1.0)
    p.coin_line(30, 5)
    out.append(p)
    return out


# ---------------------------------------------------------------------------------------------
# Background pieces
# ---------------------------------------------------------------------------------------------

def background_piece(name, y, z, min_w, max_w, factor, lead, art, animator=None, reach=None, weight=1):
    parallax = {"type": "Parallax", "m_Factor": factor, "m_Lead": lead, "m_Art": "#art"}
    art_obj = {"id": "art", "name": "Art", "children": art}
    if animator:
        art_obj["components"] = [culled_animator(None, animator, reach)]
    data = {"name": name, "position": [0, y, z], "components": [
        {"type": "BackgroundBlock", "m_MinWidth": min_w, "m_MaxWidth": max_w, "m_Probability": weight},
        parallax], "children": [art_obj]}
    write("templates/pieces/background/%s.json" % name, data)
    return "templates/pieces/background/%s.json" % name


def sprite_obj(name, sprite, pos, order, scale=None, flip=False):
    o = {"name": name, "position": pos, "components": [
        {"type": "SpriteRenderer", "m_Sprite": sprite, "m_SortingLayer": "Background", "m_SortingOrder": order}]}
    if scale or flip:
        s = scale or 1.0
        o["scale"] = [-s if flip else s, s]
    return o


def backgrounds():
    layers = []
    # Clouds: nearly still against the camera, high in the sky.
    clouds = []
    for i, (sprite, anim, s, dy) in enumerate([("cloud_1", "cloud_drift_a", 1.15, 0.0), ("cloud_2", "cloud_drift_b", 1.0, 0.5),
                                                ("cloud_3", "cloud_drift_a", 1.3, -0.4)]):
        clouds.append(background_piece("cloud_%d" % (i + 1), 6.6 + dy, 3, 30, 55, 0.85, 6,
                                       [sprite_obj("Puff", "sprites/%s.json" % sprite, [0, 0], -70, scale=s)],
                                       animator="animations/%s.json" % anim, reach=CLOUD_REACH))
    layers.append({"name": "clouds", "Blocks": clouds})
    # Far hills: slow, low and pale.
    hills = [background_piece("far_hills_1", 1.2, 2, 28, 34, 0.6, 14,
                              [sprite_obj("Hills", "sprites/hills_far_1.json", [0, 0], -60)]),
             background_piece("far_hills_2", 1.2, 2.1, 28, 34, 0.6, 14,
                              [sprite_obj("Hills", "sprites/hills_far_2.json", [0, 0], -60, flip=True)]),
             background_piece("near_hills", 0.9, 2.2, 16, 22, 0.45, 12,
                              [sprite_obj("Hills", "sprites/hills_near_1.json", [0, 0], -50)], weight=0.6)]
    layers.append({"name": "far hills", "Blocks": hills})
    # Trees and bushes: close behind the track, moving with it a little slower than the ground.
    def tree(name, z, gap, parts, weight=1):
        return background_piece(name, 1.0, z, gap[0], gap[1], 0.2, 4, parts, weight=weight)
    trees = [tree("tree_1", 1, (4, 8), [sprite_obj("Tree", "sprites/tree_1.json", [0, 0], -30)]),
             tree("tree_2", 1.1, (4, 8), [sprite_obj("Tree", "sprites/tree_2.json", [0, 0], -30, scale=1.15)]),
             tree("tree_tall", 1.15, (5, 9), [sprite_obj("Tree", "sprites/tree_1.json", [0, 0], -32, scale=1.4)], 0.7),
             tree("tree_pair", 1.2, (5, 9), [sprite_obj("Tree", "sprites/tree_1.json", [0, 0], -30, scale=0.9),
                                            sprite_obj("Tree", "sprites/tree_2.json", [1.2, 0], -31, scale=1.1)]),
             tree("pines", 1.25, (4, 8), [sprite_obj("Pine", "sprites/pine.json", [0, 0], -31, scale=1.1),
                                         sprite_obj("Pine", "sprites/pine.json", [0.9, 0], -32, scale=0.8)], 0.8),
             tree("bushes", 1.3, (2, 5), [sprite_obj("Bush", "sprites/bush_1.json", [0, 0], -28),
                                         sprite_obj("Bush", "sprites/bush_1.json", [0.9, 0], -29, scale=0.75)], 1.5),
             tree("flower_bush", 1.35, (2, 5), [sprite_obj("Bush", "sprites/flower_bush.json", [0, 0], -28, scale=0.9)])]
    layers.append({"name": "trees and bushes", "Blocks": trees})
    return layers


def main():
    write_pictures()
    write_animations()
    write_effect_templates()
    start = start_piece().save()
    middles = [p.save() for p in pieces()]
    write("settings/terrain.json", {
        "type": "TerrainGenerationSettings",
        "m_LevelLength": 0.0,
        "m_StartBlocksCount": 1,
        "m_MiddleBlocksCount": -1,
        "m_EndBlocksCount": 1,
        "m_StartBlocks": [start],
        "m_MiddleBlocks": middles,
        "m_EndBlocks": [],
        "m_BackgroundLayers": backgrounds()})


if __name__ == "__main__":
    main()
