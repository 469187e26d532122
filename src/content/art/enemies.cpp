// Enemies, bosses, the splitter tower and enemy shots: hot reds, magentas and
// purples; enemy shots orange-yellow. Fronts face the bottom of the image,
// except the snake's pieces, which point right (their local x axis).
#include <array>

#include "content/art/sheet_maker.h"

namespace lf::art {
namespace {

// Draws the hostile cast as layered shapes at fixed pixel positions, mostly back to front, so a
// part painted later hides the joints of those before it. AddEnemySheets ties the painters to
// named sheets and passes the frame, a variant flag or a snake piece number. The ramps here are
// shared by many painters, so changing one recolours several enemies. They are built by RampOf at
// start-up, not at compile time, so AddEnemySheets must not be run from another file's static
// initialiser.
const Ramp kRed = RampOf(0xd8283a), kCrimson = RampOf(0xa81830), kMagenta = RampOf(0xd02a9a);
const Ramp kPurple = RampOf(0x7a2ec0), kPlum = RampOf(0x5a2a6a), kIron = RampOf(0x4a4654);
constexpr Rgba8 kEye = Hex(0xffe04a), kMaw = Hex(0x2a0810), kTooth = Hex(0xf4eee0);
constexpr Rgba8 kShotCore = Hex(0xfff4b0), kShot = Hex(0xffb020), kShotEdge = Hex(0xff6a10);

// The painted radius is r + 0.2, so the default gives eyes of 1 px radius. gap is the distance
// from cx to one eye, half the distance between the two.
void Eyes(Canvas& c, float cx, float cy, float gap, float r = 0.8f) {
  c.Fill(Circle{cx - gap, cy, r + 0.2f}, kEye);
  c.Fill(Circle{cx + gap, cy, r + 0.2f}, kEye);
}

void DrawFodder(Canvas& c, int f) {
  // Even and odd frames swing opposite ways, and the second pair swings less: step is 1.5, -1.5,
  // 0.6, -0.6 for frames 0 to 3. Multiplying by side below moves the two legs in opposite
  // directions.
  const float step = (f % 2 == 0 ? 1.5f : -1.5f) * (f < 2 ? 1 : 0.4f);
  for (int side : {-1, 1}) {  // legs swing in turn
    const float s = side * step;
    c.Bevel(Capsule{8 + side * 4.5f, 8 + s, 8 + side * 6.0f, 11 + s, 1.3f}, kCrimson, 1.0f);
  }
  // Painted after the legs so the body hides their upper ends.
  c.Dome(Ellipse{8, 8, 5, 5.5f}, 8, 8, 5.5f, kRed);
  c.Fill(Polygon{4, 4, 5.5f, 0.8f, 6.5f, 4}, kCrimson.light);  // little horns at the back
  c.Fill(Polygon{9.5f, 4, 10.5f, 0.8f, 12, 4}, kCrimson.light);
  Eyes(c, 8, 10.5f, 2.0f);
  c.Put(7, 12, kMaw);
  c.Put(8, 12, kMaw);
}

void DrawShotgunner(Canvas& c, int f) {
  // f: 0 idle, 1 cocking (pump back), 2 firing
  c.Bevel(RoundRect{12, 11, 7, 6, 3}, kPurple, 1.6f);  // shoulders
  c.Dome(Circle{12, 10, 4.5f}, 12, 10, 4.5f, kMagenta);
  Eyes(c, 12, 12, 1.8f, 0.6f);
  // The front faces down, so a negative offset pulls the pump back towards the body: its centre
  // moves from y = 16 to y = 14 while the barrel stays put.
  const float pump = f == 1 ? -2.0f : 0.0f;
  c.Bevel(RoundRect{15.5f, 17, 1.4f, 5, 0.5f}, kIron, 1.0f);                       // barrel
  c.Bevel(RoundRect{15.5f, 16 + pump, 2.2f, 1.6f, 0.6f}, RampOf(0x8a5a3a), 1.0f);  // pump
  c.Bevel(Circle{17.5f, 12.5f, 2.2f}, kMagenta, 1.0f);                             // hand
  if (f == 2) {
    // The barrel ends at y = 22, so the flash is centred just beyond it and its point still fits
    // in the 24 px canvas.
    c.Glow(15.5f, 22.5f, 4.0f, kShot, 1.2f, 1.2f);
    c.Fill(Polygon{13.5f, 21.5f, 17.5f, 21.5f, 15.5f, 23.8f}, kShotCore);
  }
}

void DrawTurretBase(Canvas& c) {
  // Equal radii turn the star into a regular polygon. 0.3927 is pi / 8, and the bolts below start
  // from the same angle, so both must be turned together.
  c.Bevel(Star(12, 12, 8, 11, 11, 0.3927f), kIron, 2.0f);
  c.Bevel(Circle{12, 12, 7}, kPlum, 1.2f);
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4 + 0.3927f;
    // With sine for x and minus cosine for y, angle 0 points up and grows clockwise. A radius of 9
    // puts the bolts on the iron rim, between the inner disc at 7 and the edge at 11; the first
    // lands on pixel (15, 3).
    c.Put(int(12 + std::sin(a) * 9), int(12 - std::cos(a) * 9), kIron.shine);
  }
}

void DrawTurretHead(Canvas& c) {
  c.Bevel(RoundRect{12, 17, 1.8f, 5.5f, 0.6f}, kIron, 1.0f);
  c.Bevel(RoundRect{12, 21.5f, 2.6f, 1.3f, 0.5f}, kIron, 1.0f);
  // The dome reaches down to y = 16.5 and covers the root of the barrel, which starts at 11.5, so
  // the barrel has to be painted first.
  c.Dome(Circle{12, 11, 5.5f}, 12, 11, 5.5f, kRed);
  c.Fill(RoundRect{12, 13, 2.5f, 0.8f, 0.3f}, kEye);
}

void DrawDemonTurret(Canvas& c) {
  c.Bevel(Polygon{4, 9, 1.5f, 1, 8, 6}, RampOf(0xe8d8c0), 1.0f);  // horns
  c.Bevel(Polygon{20, 9, 22.5f, 1, 16, 6}, RampOf(0xe8d8c0), 1.0f);
  // Skull and jaw are joined into one shape so that the shading runs across both from a single
  // centre, with no seam where they meet. The horns come earlier so that their roots disappear
  // under it.
  c.Dome(Union{Circle{12, 11, 7.5f}, Ellipse{12, 16, 5, 5}}, 12, 12, 8, kCrimson);
  c.Fill(Polygon{7, 10, 11, 12, 7, 12}, kEye);  // slanted eyes
  c.Fill(Polygon{17, 10, 13, 12, 17, 12}, kEye);
  c.Fill(Ellipse{12, 17.5f, 3, 2.5f}, kMaw);  // the mouth it spits from
  c.Put(10, 16, kTooth);
  c.Put(14, 16, kTooth);
  c.Glow(12, 18, 2.5f, kShot, 0.8f);
}

void DrawFlameSpinner(Canvas& c) {
  for (int i = 0; i < 3; ++i) {
    const float a = i * 2 * kPi / 3;
    // The first arm points straight down, ending at (14, 25); the others follow at thirds of a
    // turn. With the 2.2 px radius the tip reaches 27.2, just inside the 28 px canvas.
    const float ex = 14 + std::sin(a) * 11, ey = 14 + std::cos(a) * 11;
    c.Bevel(Capsule{14, 14, ex, ey, 2.2f}, kIron, 1.0f);
    c.Fill(Circle{ex, ey, 1.5f}, kShot);
  }
  c.Dome(Circle{14, 14, 6.5f}, 14, 14, 6.5f, kPurple);
  c.Fill(Circle{14, 14, 2.0f}, kShotEdge);
  c.Put(14, 14, kShotCore);
}

void DrawSpawner(Canvas& c, int f) {
  // Gives 0, 0.5, 1 and 0.5 over frames 0 to 3, so the beat joins up smoothly when frame 0 follows
  // frame 3.
  const float pulse = 0.5f - 0.5f * std::cos(f * kPi / 2);
  c.Bevel(Star(16, 16, 5, 15, 15, f * 0.0f), kPlum, 2.0f);
  c.Bevel(Circle{16, 16, 10}, kMagenta, 1.4f);
  c.Fill(Circle{16, 16, 7.5f}, Hex(0x14040e));
  for (int i = 0; i < 5; ++i) {  // a swirl turning in the dark
    // 1.2566 is a fifth of a turn, which spaces the five dots evenly. A frame adds 0.4 radians
    // clockwise. The dots reach 5.5 px from the centre, well inside the dark disc of 7.5.
    const float a = f * 0.4f + i * 1.2566f;
    c.Fill(Circle{16 + std::sin(a) * 4.5f, 16 - std::cos(a) * 4.5f, 1.0f},
           Mix(kMagenta.light, Hex(0xffffff), pulse * 0.5f));
  }
  c.Glow(16, 16, 7, kMagenta.base, 0.5f + 0.4f * pulse, 1.5f);
}

void DrawMouther(Canvas& c, int f) {
  // The index is not checked, so f must be 0 to 3; a longer animation needs more entries here as
  // well as a new count in AddEnemySheets.
  const float open = std::array<float, 4>{0.2f, 0.8f, 1.0f, 0.6f}[size_t(f)];
  c.Dome(Circle{10, 9.5f, 8}, 10, 9.5f, 8, kMagenta);
  c.Fill(Ellipse{10, 13, 5.5f, 0.8f + 3.0f * open}, kMaw);
  for (int x = 6; x <= 14; x += 2) {
    // The upper teeth follow the top edge of the mouth. Its half height is 0.8 + 3 x open, so
    // frame 0 has 1.4 and puts them on row 11, while frame 2 has 3.8 and puts them on row 9.
    c.Put(x, int(13 - (0.8f + 3.0f * open)), kTooth);
    // Lower teeth are skipped when the mouth is nearly shut, as there is no room for them. They
    // sit one pixel to the right of the upper ones so that the two rows interlock.
    if (open > 0.5f) c.Put(x + 1, int(13 + (0.8f + 3.0f * open)) - 1, kTooth);
  }
  Eyes(c, 10, 6.5f, 2.5f, 0.8f);
}

void DrawBoid(Canvas& c) {
  // The nose is the point at y = 11.5, facing down; the vertex at (6, 4) cuts the notch between
  // the swept-back wing tips.
  c.Bevel(Polygon{6, 11.5f, 11, 1.5f, 6, 4, 1, 1.5f}, kPurple, 1.2f);
  c.Put(6, 8, kEye);
}

void DrawGnasty(Canvas& c, bool eyesOnly) {
  // The body and the separate eyes share this centre, and both sheets are 72 x 72, so the eyes
  // fall on their sockets when the two images are laid over each other at the same position.
  constexpr float cx = 36, cy = 34;
  if (eyesOnly) {
    for (float s : {-1.0f, 1.0f}) {
      c.Glow(cx + s * 11, cy + 6, 6, kEye, 0.7f, 1.5f);
      // The same polygon is used for the dark sockets at the end of this method. Change both
      // together, or the eyes no longer cover them.
      c.Fill(Polygon{cx + s * 6, cy + 4, cx + s * 16, cy + 3, cx + s * 14, cy + 8, cx + s * 7, cy + 8}, kEye);
      c.Fill(Circle{cx + s * 10, cy + 6, 1.2f}, Hex(0x3a0808));
    }
    // Leaves the rest of the canvas transparent, so the eyes can be drawn as a layer of their own.
    return;
  }
  // Claws on both sides, a hulking back with spines, a wide jaw at the front.
  for (float s : {-1.0f, 1.0f}) {
    c.Bevel(Capsule{cx + s * 18, cy, cx + s * 27, cy + 18, 5}, kCrimson, 1.6f);
    // Three nails for a claw. Their tips are spaced 4.5 px apart and their roots 3.5 px, so they
    // fan out.
    for (int k = -1; k <= 1; ++k)
      c.Bevel(Polygon{cx + s * (27 + k * 3.5f) - 1.5f, cy + 21, cx + s * (27 + k * 3.5f) + 1.5f, cy + 21,
                      cx + s * (27 + k * 4.5f), cy + 27},
              RampOf(0xf0e4d0), 1.0f);
  }
  c.Dome(Ellipse{cx, cy - 2, 22, 24}, cx, cy - 4, 24, kRed);
  for (int i = 0; i < 5; ++i) {
    const float x = cx - 12 + i * 6;
    // The offset is 4, 2, 0, 2, 4 px across the five spines, which bends the row into an arch: the
    // middle tip is at y = 10 and the outer ones at y = 14.
    c.Bevel(Polygon{x - 3, cy - 14 + std::abs(i - 2) * 2.0f, x + 3, cy - 14 + std::abs(i - 2) * 2.0f, x,
                    cy - 24 + std::abs(i - 2) * 2.0f},
            kPlum, 1.0f);
  }
  c.Fill(Ellipse{cx, cy + 14, 14, 6}, kMaw);
  for (int i = 0; i < 7; ++i) {
    const float x = cx - 11 + i * 3.7f;
    // The upper teeth end at y = 47 and the lower ones at y = 50, leaving a 3 px strip of dark
    // mouth between the rows.
    c.Fill(Polygon{x - 1.3f, cy + 9.5f, x + 1.3f, cy + 9.5f, x, cy + 13}, kTooth);
    c.Fill(Polygon{x - 1.3f, cy + 19, x + 1.3f, cy + 19, x + 0.5f, cy + 16}, kTooth);
  }
  for (float s : {-1.0f, 1.0f})  // dark sockets for the separate eyes
    c.Fill(Polygon{cx + s * 6, cy + 4, cx + s * 16, cy + 3, cx + s * 14, cy + 8, cx + s * 7, cy + 8}, Hex(0x3a0a14));
}

void DrawShot(Canvas& c, bool fire, int f) {
  // The margin leaves room for the outline, and more of it for the tongues of a fireball. The 10
  // px bullet gets r = 3.2 and the 16 px fireball r = 5.5.
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f, r = c.W() * 0.5f - (fire ? 2.5f : 1.8f);
  if (fire) {
    for (int i = 0; i < 4; ++i) {  // licking tongues trail upwards
      // y grows downwards, so -pi / 2 points up. The four tongues are spread from -0.75 to 0.75
      // radians around it, and the frame in the hash makes them flicker.
      const float a = -kPi / 2 + (i - 1.5f) * 0.5f + Rand01(i, f, 61) * 0.3f;
      c.Fill(Circle{cx + std::cos(a) * r * 0.8f, cy + std::sin(a) * r * 0.8f, r * 0.5f}, kShotEdge);
    }
  }
  c.Fill(Circle{cx, cy, r}, kShotEdge);
  // The inner discs shift towards the top-left as they shrink, which makes the flat colours read
  // as a lit ball.
  c.Fill(Circle{cx - 0.3f, cy - 0.3f, r * 0.7f}, kShot);
  c.Fill(Circle{cx - 0.6f, cy - 0.6f, r * 0.35f}, kShotCore);
  // The outline must come before the glow: it follows pixels with alpha of 128 or more, so a halo
  // laid down first could be taken for part of the body.
  c.Outline();
  c.Glow(cx, cy, c.W() * 0.5f, kShot, 0.45f, 2.0f);
}

// The colour-safe enemy shot: the same orange as a four-pointed star with a dark heart, so
// it differs from the player's round cyan shots by shape, not by hue alone.
void DrawSafeShot(Canvas& c) {
  const float cx = c.W() * 0.5f, cy = c.H() * 0.5f, r = c.W() * 0.5f - 0.8f;
  c.Fill(Star(cx, cy, 4, r, r * 0.38f, 0), kShotEdge);
  c.Fill(Star(cx - 0.3f, cy - 0.3f, 4, r * 0.72f, r * 0.28f, 0), kShot);
  // The dark heart stays at the exact centre, unlike the inner star, which is shifted towards the
  // light.
  c.Fill(Circle{cx, cy, r * 0.22f}, Hex(0x3a1200));
  c.Outline();
}

// Snake pieces point right: armoured plates over a purple body.
void DrawSnakePiece(Canvas& c, int kind, bool wreck) {
  // A wreck keeps the shapes of the live piece and swaps just the two ramps, so both versions have
  // the same silhouette. A kind other than 0 or 1 is drawn as the tail.
  const Ramp body = wreck ? RampOf(0x3a3038) : kPurple, plate = wreck ? RampOf(0x4a4046) : kMagenta;
  if (kind == 0) {  // head
    c.Bevel(Polygon{2, 4, 14, 2, 22.5f, 9, 22.5f, 15, 14, 22, 2, 20}, body, 1.8f);
    c.Bevel(Polygon{4, 7, 13, 5, 19, 10, 19, 14, 13, 19, 4, 17}, plate, 1.4f);
    Eyes(c, 15, 12, 0, 0);
    c.Fill(Circle{16, 7.5f, 1.3f}, kEye);
    c.Fill(Circle{16, 16.5f, 1.3f}, kEye);
    c.Fill(Polygon{19, 11, 23, 12, 19, 13}, kMaw);
  } else if (kind == 1) {  // segment
    c.Bevel(RoundRect{12, 12, 9, 9.5f, 4}, body, 1.8f);
    c.Bevel(RoundRect{12, 12, 6, 7, 2.5f}, plate, 1.4f);
    c.Line(9, 6, 9, 17, plate.dark);
    c.Line(14, 6, 14, 17, plate.dark);
  } else {  // tail
    c.Bevel(Polygon{22, 4, 22, 20, 10, 16, 1.5f, 12, 10, 8}, body, 1.6f);
    c.Bevel(Polygon{20, 7, 20, 17, 11, 13.5f, 11, 10.5f}, plate, 1.2f);
  }
  if (wreck)
    for (int i = 0; i < 10; ++i) {
      // Both coordinates fall in 4 to 19, away from the canvas border. The kind goes into the
      // hash, so a segment and a tail get different marks.
      const int x = 4 + int(Rand01(i, kind, 51) * 16), y = 4 + int(Rand01(i, kind, 52) * 16);
      // Transparent pixels are skipped so that the damage stays on the piece and cannot float
      // beside it. Marks 0, 3, 6 and 9 are glowing embers; the other six are soot.
      if (c.Get(x, y).a) c.Put(x, y, i % 3 ? Hex(0x181418) : Hex(0xff7a20));
    }
}

void DrawTankBody(Canvas& c) {
  for (float tx : {12.0f, 84.0f}) {
    c.Bevel(RoundRect{tx, 48, 10, 44, 4}, RampOf(0x34303c), 1.8f);
    // Line takes whole pixels whose centres lie half a pixel further on, so -8 to +7 is symmetric:
    // for tx = 12 it covers pixels 4 to 19, with centres from 4.5 to 19.5.
    for (int y = 8; y < 90; y += 5) c.Line(int(tx) - 8, y, int(tx) + 7, y, Hex(0x221e28));
  }
  // The hull spans x = 18 to 78 and overlaps each track by 4 px, so it is painted after them to
  // hide their inner edges.
  c.Bevel(RoundRect{48, 48, 30, 40, 6}, kCrimson, 2.5f);
  c.Bevel(Polygon{24, 72, 72, 72, 64, 90, 32, 90}, kRed, 2.0f);  // ram plough at the front
  for (int x = 34; x <= 62; x += 7)
    c.Bevel(Polygon{float(x) - 2.5f, 86, float(x) + 2.5f, 86, float(x), 93}, RampOf(0xd8d0c8), 1.0f);
  c.Bevel(RoundRect{48, 44, 20, 22, 4}, kPlum, 2.0f);
  for (auto [x, y] : {std::pair{24, 14}, {72, 14}, {24, 66}, {72, 66}})
    c.Dome(Circle{float(x), float(y), 2.5f}, x, y, 2.5f, kIron);
}

void DrawTankHead(Canvas& c) {
  c.Bevel(RoundRect{24, 36, 4, 10, 1}, kIron, 1.4f);
  c.Dome(Circle{24, 22, 15}, 24, 22, 15, kRed);
  c.Bevel(RoundRect{24, 20, 7, 5, 2}, kPlum, 1.2f);
  c.Fill(RoundRect{24, 24, 5, 1.2f, 0.5f}, kEye);
}

void DrawTankArm(Canvas& c) {
  c.Bevel(RoundRect{16, 12, 10, 9, 3}, kPurple, 1.6f);
  for (float x : {9.0f, 16.0f, 23.0f}) {
    // The barrels start at y = 18, inside the block that ends at y = 21, so no gap opens between
    // them. Here they lie on top of the block, not under it.
    c.Bevel(RoundRect{x, 28, 2.2f, 10, 0.8f}, kIron, 1.0f);
    c.Fill(Circle{x, 37, 1.4f}, kMaw);
  }
  c.Fill(Circle{16, 11, 3}, kShot);
}

void DrawTankDragon(Canvas& c) {
  c.Bevel(Polygon{8, 6, 14, 2, 17, 10}, RampOf(0xf0e4d0), 1.0f);
  c.Bevel(Polygon{40, 6, 34, 2, 31, 10}, RampOf(0xf0e4d0), 1.0f);
  // One joined shape for skull and snout keeps the shading continuous along the head, judged from
  // a centre between the two.
  c.Dome(Union{Ellipse{24, 16, 14, 11}, RoundRect{24, 30, 9, 12, 5}}, 24, 22, 16, kMagenta);
  c.Fill(Polygon{13, 16, 20, 19, 13, 20}, kEye);
  c.Fill(Polygon{35, 16, 28, 19, 35, 20}, kEye);
  c.Fill(RoundRect{24, 39, 5, 3.5f, 1.5f}, kMaw);
  for (int x : {20, 24, 28}) c.Put(x, 36, kTooth);
  c.Put(21, 30, kMagenta.dark);
  c.Put(27, 30, kMagenta.dark);
}

void DrawSplitter(Canvas& c) {
  c.Bevel(Star(12, 17, 6, 9.5f, 9.5f, 0.5236f), kIron, 1.6f);  // pedestal
  const Ramp glass = RampOf(0x7fe6ff);
  // Painted after the pedestal so that the lower tip of the prism, at y = 19, appears to stand on
  // it.
  c.Bevel(Polygon{12, 1, 18, 10, 12, 19, 6, 10}, glass, 2.0f);  // the prism
  c.Line(12, 2, 12, 18, glass.light);
  c.Put(10, 7, Hex(0xffffff));
  c.Put(9, 8, Hex(0xffffff));
}

}  // namespace

// Sheets are appended to out, and what it already holds is kept. The frame count in a description
// must match what its painter can take, such as 4 for DrawMouther. GnastyEyes does not ask for the
// outline finish, which leaves the glow without a dark rim.
void AddEnemySheets(std::vector<Sheet>& out) {
  const Finish O = Finish::kOutline;
  out.push_back(MakeSheet({"Splitter", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSplitter(c); }));
  out.push_back(MakeSheet({"Fodder", 16, 16, 4, 8, O}, [](Canvas& c, int f) { DrawFodder(c, f); }));
  out.push_back(MakeSheet({"Shotgunner", 24, 24, 3, 0, O}, [](Canvas& c, int f) { DrawShotgunner(c, f); }));
  out.push_back(MakeSheet({"TurretBase", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawTurretBase(c); }));
  out.push_back(MakeSheet({"TurretHead", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawTurretHead(c); }));
  out.push_back(MakeSheet({"DemonTurret", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawDemonTurret(c); }));
  out.push_back(MakeSheet({"FlameSpinner", 28, 28, 1, 0, O}, [](Canvas& c, int) { DrawFlameSpinner(c); }));
  out.push_back(MakeSheet({"Spawner", 32, 32, 4, 8, O}, [](Canvas& c, int f) { DrawSpawner(c, f); }));
  out.push_back(MakeSheet({"Mouther", 20, 20, 4, 10, O}, [](Canvas& c, int f) { DrawMouther(c, f); }));
  out.push_back(MakeSheet({"Boid", 12, 13, 1, 0, O}, [](Canvas& c, int) { DrawBoid(c); }));
  out.push_back(MakeSheet({"Gnasty", 72, 72, 1, 0, O}, [](Canvas& c, int) { DrawGnasty(c, false); }));
  out.push_back(MakeSheet({"GnastyEyes", 72, 72}, [](Canvas& c, int) { DrawGnasty(c, true); }));
  // This finish goes with the painters that call Outline themselves, because they need it placed
  // before the glow or as part of their own order of painting.
  out.push_back(
      MakeSheet({"EnemyBullet", 10, 10, 1, 0, Finish::kSelfOutlined}, [](Canvas& c, int) { DrawShot(c, false, 0); }));
  out.push_back(
      MakeSheet({"EnemyBulletSafe", 12, 12, 1, 0, Finish::kSelfOutlined}, [](Canvas& c, int) { DrawSafeShot(c); }));
  out.push_back(
      MakeSheet({"Fireball", 16, 16, 3, 12, Finish::kSelfOutlined}, [](Canvas& c, int f) { DrawShot(c, true, f); }));
  out.push_back(MakeSheet({"SnakeHead", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakePiece(c, 0, false); }));
  out.push_back(MakeSheet({"SnakeSegment", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakePiece(c, 1, false); }));
  out.push_back(MakeSheet({"SnakeTail", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakePiece(c, 2, false); }));
  // The wrecks reuse pieces 1 and 2 with the flag set; the head has no wreck sheet here.
  out.push_back(MakeSheet({"SnakeWreck", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakePiece(c, 1, true); }));
  out.push_back(MakeSheet({"SnakeTailWreck", 24, 24, 1, 0, O}, [](Canvas& c, int) { DrawSnakePiece(c, 2, true); }));
  out.push_back(MakeSheet({"TankBody", 96, 96, 1, 0, O}, [](Canvas& c, int) { DrawTankBody(c); }));
  out.push_back(MakeSheet({"TankHead", 48, 48, 1, 0, O}, [](Canvas& c, int) { DrawTankHead(c); }));
  out.push_back(MakeSheet({"TankArm", 32, 40, 1, 0, O, 0.5f, 0.3f}, [](Canvas& c, int) { DrawTankArm(c); }));
  out.push_back(MakeSheet({"TankDragon", 48, 48, 1, 0, O}, [](Canvas& c, int) { DrawTankDragon(c); }));
}

}  // namespace lf::art
