// Pickups (gold weapons, green health, blue armour, violet power-ups, each with
// its own badge shape and icon) and the HUD pieces, logo included.
#include "content/art/sheet_maker.h"

#include <string_view>

#include "core/types.h"

namespace lf::art {
namespace {

constexpr Rgba8 kInk = Hex(0xf6f3ea);
// RampOf runs during static initialisation, and kLooks below keeps the addresses of these ramps,
// so drawing has to wait until this file's statics are set up.
const Ramp kGold = RampOf(0xe0a526), kGreen = RampOf(0x3cc255), kBlue = RampOf(0x3a78e8), kViolet = RampOf(0x9a4ee0);

// Each value has its own case in DrawIcon, which has no default: a new value without a case would
// leave its badge blank.
enum class Icon { Cross, ShieldPlate, Saw, Tri, Laser, Bullets, Spear, Rocket, Flame, Bubble };

// A white symbol centred at (cx, cy), about 2s pixels across.
void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float s) {
  // Sizes are fractions of s, and thin parts add a fixed amount because Fill paints only pixels
  // whose centre lies inside the shape. At s = 3.6 a Tri stroke has radius 0.14 × 3.6 + 0.3 = 0.8;
  // without the 0.3 it would be 0.5 and could break up.
  switch (icon) {
    case Icon::Cross:
      c.Fill(RoundRect{cx, cy, s * 0.28f, s * 0.8f, 0.5f}, kInk);
      c.Fill(RoundRect{cx, cy, s * 0.8f, s * 0.28f, 0.5f}, kInk);
      break;
    case Icon::ShieldPlate:
      c.Fill(Polygon{cx - s * 0.7f, cy - s * 0.7f, cx + s * 0.7f, cy - s * 0.7f, cx + s * 0.7f, cy, cx, cy + s * 0.85f,
                     cx - s * 0.7f, cy},
             kInk);
      c.Fill(RoundRect{cx, cy - s * 0.05f, s * 0.12f, s * 0.55f, 0}, Hex(0x9bb9f0));
      break;
    // Cutting out the middle, rather than painting it, lets the badge's own colour show through
    // the hub.
    case Icon::Saw: c.Fill(Cut{Star(cx, cy, 8, s * 0.9f, s * 0.55f, 0.2f), Circle{cx, cy, s * 0.25f}}, kInk); break;
    case Icon::Tri:
      // Angles are measured from straight up, hence sin for x and minus cos for y, which grows
      // downwards. With s = 5 and a = 0.6 the stroke ends about 2.4 px right of and 3.1 px above
      // the centre.
      for (float a : {-0.6f, 0.0f, 0.6f})
        c.Fill(Capsule{cx, cy + s * 0.6f, cx + std::sin(a) * s * 0.85f, cy - std::cos(a) * s * 0.75f, s * 0.14f + 0.3f},
               kInk);
      c.Fill(Circle{cx, cy + s * 0.6f, s * 0.25f}, kInk);
      break;
    case Icon::Laser:
      c.Fill(Polygon{cx + s * 0.2f, cy - s * 0.9f, cx - s * 0.55f, cy + s * 0.1f, cx - s * 0.05f, cy + s * 0.1f,
                     cx - s * 0.25f, cy + s * 0.9f, cx + s * 0.55f, cy - s * 0.15f, cx + s * 0.05f, cy - s * 0.15f},
             kInk);
      break;
    case Icon::Bullets:
      // At s = 5 the rounds stand 2.5 px apart and each body is 2 px wide, so only half a pixel
      // separates them; wider bodies would merge.
      for (float dx : {-0.5f, 0.0f, 0.5f}) {
        c.Fill(RoundRect{cx + dx * s, cy + s * 0.2f, s * 0.16f + 0.2f, s * 0.55f, 0.3f}, kInk);
        c.Fill(Circle{cx + dx * s, cy - s * 0.35f, s * 0.18f + 0.2f}, kInk);
      }
      break;
    case Icon::Spear:  // an arrow piercing a plate
      // The plate goes down first so that the shaft and the head cross over it.
      c.Fill(RoundRect{cx - s * 0.55f, cy, s * 0.12f + 0.35f, s * 0.8f, 0}, Hex(0xb88a20));
      c.Fill(Capsule{cx - s * 0.95f, cy, cx + s * 0.2f, cy, s * 0.1f + 0.4f}, kInk);
      c.Fill(Polygon{cx + s * 0.95f, cy, cx + s * 0.1f, cy - s * 0.6f, cx + s * 0.1f, cy + s * 0.6f}, kInk);
      break;
    case Icon::Rocket:  // nose up, fins and a flame below
      c.Fill(RoundRect{cx, cy, s * 0.26f + 0.2f, s * 0.5f, 0.3f}, kInk);
      // The base of the nose repeats the body's half width, 0.2 included, so the two join without
      // a step.
      c.Fill(Polygon{cx - s * 0.26f - 0.2f, cy - s * 0.5f, cx + s * 0.26f + 0.2f, cy - s * 0.5f, cx, cy - s}, kInk);
      // The fins start at 0.26s, just inside the body's edge at 0.26s + 0.2; the overlap keeps a
      // gap from opening between them.
      c.Fill(Polygon{cx - s * 0.26f, cy + s * 0.1f, cx - s * 0.75f, cy + s * 0.7f, cx - s * 0.26f, cy + s * 0.5f},
             kInk);
      c.Fill(Polygon{cx + s * 0.26f, cy + s * 0.1f, cx + s * 0.75f, cy + s * 0.7f, cx + s * 0.26f, cy + s * 0.5f},
             kInk);
      c.Fill(Circle{cx, cy + s * 0.75f, s * 0.2f + 0.2f}, Hex(0xff6a20));
      break;
    case Icon::Flame:
      // The triangle's lower corners lie about 0.503s from the circle's centre, just inside its
      // radius of 0.52s, so the two read as one teardrop.
      c.Fill(Union{Circle{cx, cy + s * 0.3f, s * 0.52f}, Polygon{cx - s * 0.5f, cy + s * 0.25f, cx + s * 0.5f,
                                                                 cy + s * 0.25f, cx + s * 0.1f, cy - s * 0.95f}},
             kInk);
      c.Fill(Circle{cx, cy + s * 0.38f, s * 0.22f}, Hex(0xffb43a));
      break;
    case Icon::Bubble:
      c.Fill(Cut{Circle{cx, cy, s * 0.85f}, Circle{cx, cy, s * 0.6f}}, kInk);
      c.Fill(Circle{cx - s * 0.2f, cy - s * 0.2f, s * 0.18f + 0.2f}, kInk);
      break;
  }
}

// Being scoped, Badge::Hex does not hide the colour function Hex() used throughout this file.
enum class Badge { Heater, Square, Disc, Hex };

// r is a nominal half size, not an exact bound: the heater reaches 1.05r below the centre but only
// 0.85r above it. Callers must leave a free pixel all round for the outline.
void DrawBadge(Canvas& c, Badge b, const Ramp& ramp, float cx, float cy, float r) {
  switch (b) {
    case Badge::Heater:
      c.Bevel(Polygon{cx - r, cy - r * 0.85f, cx + r, cy - r * 0.85f, cx + r, cy + r * 0.05f, cx, cy + r * 1.05f,
                      cx - r, cy + r * 0.05f},
              ramp, 1.6f);
      break;
    case Badge::Square: c.Bevel(RoundRect{cx, cy, r * 0.9f, r * 0.9f, r * 0.35f}, ramp, 1.6f); break;
    case Badge::Disc: c.Dome(Circle{cx, cy, r}, cx, cy, r, ramp, false); break;
    case Badge::Hex: c.Bevel(Star(cx, cy, 6, r, r, 0.5236f), ramp, 1.6f); break;
  }
}

// The name serves twice: it ends the "Pickup_" sheet name, and it must equal the kind's
// PickupTypeName for LookOf to find it. The ramp is borrowed, not owned.
struct PickupLook {
  const char* name;
  Badge badge;
  const Ramp* ramp;
  Icon icon;
  int pips;  // size pips for the small / medium / large kinds
};

// The order matters. Pips precede Outline because the outer ones of three stand beyond the
// heater's narrowing tip and need an outline too. The shadow comes last since it fills only pixels
// still fully transparent, which keeps it behind everything.
void DrawPickup(Canvas& c, const PickupLook& p) {
  constexpr float cx = 10, cy = 9, r = 7.5f;
  DrawBadge(c, p.badge, *p.ramp, cx, cy, r);
  // With pips, the icon shrinks from 5 to 4 and moves up a pixel to free the row beneath it.
  DrawIcon(c, p.icon, cx, cy - (p.pips ? 1.0f : 0.0f), p.pips ? 4.0f : 5.0f);
  for (int i = 0; i < p.pips; ++i) {
    // Pips are 2 px wide at a 4 px pitch, centred on cx. Three of them start at x = 5, 9 and 13,
    // covering 5 to 14; a single one covers 9 and 10.
    const int x = int(cx) - (p.pips - 1) * 2 + i * 4 - 1;
    c.Put(x, int(cy) + 5, kInk);
    c.Put(x + 1, int(cy) + 5, kInk);
  }
  c.Outline();
  c.ShadowUnder(cx, 18.5f, 6.5f, 2.0f, 0.4f);
}

// Every pickup's look, one line each (by its kind's name): its badge, colour and icon,
// which its HUD timer's icon shares.
const PickupLook kLooks[] = {
    {"ArmorSmall", Badge::Heater, &kBlue, Icon::ShieldPlate, 1},
    {"ArmorMedium", Badge::Heater, &kBlue, Icon::ShieldPlate, 2},
    {"ArmorLarge", Badge::Heater, &kBlue, Icon::ShieldPlate, 3},
    {"HealthSmall", Badge::Square, &kGreen, Icon::Cross, 1},
    {"HealthMedium", Badge::Square, &kGreen, Icon::Cross, 2},
    {"HealthLarge", Badge::Square, &kGreen, Icon::Cross, 3},
    {"Grinder", Badge::Disc, &kViolet, Icon::Saw, 0},
    {"Triforcater", Badge::Disc, &kViolet, Icon::Tri, 0},
    {"Laser", Badge::Hex, &kGold, Icon::Laser, 0},
    {"MachineGun", Badge::Hex, &kGold, Icon::Bullets, 0},
    {"Penetrator", Badge::Hex, &kGold, Icon::Spear, 0},
    {"RocketLauncher", Badge::Hex, &kGold, Icon::Rocket, 0},
    {"Shield", Badge::Disc, &kViolet, Icon::Bubble, 0},
    {"Flamer", Badge::Hex, &kGold, Icon::Flame, 0},
};

// Compares whole names, case included. The result points into the static table, so it stays valid
// for later use; a name without an entry gives nullptr.
const PickupLook* LookOf(std::string_view name) {
  for (const PickupLook& p : kLooks)
    if (p.name == name) return &p;
  return nullptr;
}

// ---- the logo: blocky letters built from bevelled bricks --------------------

constexpr const char* kLogoLetters[] = {
    "##.. ##.. ##.. ##.. ####",            // L
    ".###. ##.## ##### ##.## ##.##",       // A
    "##..## ##..## .####. ..##.. ..##..",  // Y
    "#### ##.. ###. ##.. ####",            // E
    "####. ##.## ####. ##.#. ##.##",       // R
    "#### ##.. ###. ##.. ##..",            // F
};

// Each letter is five rows of equal width parted by single spaces. Letters advance from left to
// right, odd ones set 2 px lower, and one outline closes the whole word.
void DrawLogo(Canvas& c) {
  constexpr int kBrick = 4;
  const int order[] = {0, 1, 2, 3, 4, 5, 1, 0, 0};  // L A Y E R F A L L
  const Ramp top = RampOf(0x2ed3c0), low = RampOf(0x1a7fa0);
  int penX = 3;
  // The count must match the length of order.
  for (int li = 0; li < 9; ++li) {
    const char* d = kLogoLetters[order[li]];
    // The first row sets the letter's width, and the other rows must share it.
    int w = 0;
    while (d[w] && d[w] != ' ') ++w;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < w; ++col) {
        // The + 1 steps over the space between rows: in the 4-wide L, row 1 starts at index 5.
        if (d[row * (w + 1) + col] != '#') continue;
        const float x = float(penX + col * kBrick), y = float(3 + row * kBrick + (li % 2) * 2);
        // Falling bricks: each letter sits a little lower or higher, shade by row.
        const Ramp& ramp = row < 3 ? top : low;
        // The shadow falls 1 px right and 2 px down. Going row by row, left to right, later bricks
        // cover it inside the letter, so it remains only along open right and lower edges.
        c.Fill(RoundRect{x + kBrick * 0.5f + 1, y + kBrick * 0.5f + 2, kBrick * 0.5f, kBrick * 0.5f, 0}, Hex(0x0e3a4a));
        c.Bevel(RoundRect{x + kBrick * 0.5f, y + kBrick * 0.5f, kBrick * 0.5f, kBrick * 0.5f, 0.6f}, ramp, 1.0f);
      }
    penX += w * kBrick + 3;
  }
  c.Outline();
}

}  // namespace

void AddPickupSheets(std::vector<Sheet>& out) {
  // The lambda's reference is to an element of the static table, not to a loop copy. The 20 × 21
  // size goes with the fixed centre and shadow position in DrawPickup.
  for (const PickupLook& p : kLooks)
    out.push_back(MakeSheet({std::string("Pickup_") + p.name, 20, 21, 1, 0, Finish::kSelfOutlined},
                            [&p](Canvas& c, int) { DrawPickup(c, p); }));
  out.push_back(MakeSheet({"PickupShadow", 20, 8}, [](Canvas& c, int) {
    // d is negative inside, so subtracting it darkens the middle: alpha is 0.25 at the rim and
    // nears 0.25 + 3 × 0.05 = 0.40 at the centre.
    c.ForInside(Ellipse{10, 4, 8, 3},
                [&](int x, int y, float d) { c.Blend(x, y, WithAlpha(Hex(0x05060a), 0.25f - d * 0.05f)); });
  }));
}

void AddHudSheets(std::vector<Sheet>& out) {
  // The bar: a frame with a 60 × 4 window at (2, 2); the fill is white so the
  // HUD tints it, and uniform along x so it can be stretched or cut.
  out.push_back(MakeSheet({"HudBarFrame", 64, 8, 1, 0, Finish::kPlain, 0.0f, 0.5f}, [](Canvas& c, int) {
    c.Fill(RoundRect{32, 4, 32, 4, 1.5f}, Hex(0x0b0d14, 230));
    c.Fill(Cut{RoundRect{32, 4, 31, 3, 1.0f}, RoundRect{32, 4, 30, 2, 0}}, Hex(0x8d98ad));
    // This window spans x 2 to 62 and y 2 to 6, exactly the size of HudBarFill; resize the two
    // together.
    c.Fill(RoundRect{32, 4, 30, 2, 0}, Hex(0x161a24, 220));
  }));
  // The pivot is at the left end, halfway down, so stretching keeps the left end in place. The
  // frame's pivot is its own left edge, 2 px before the window starts.
  out.push_back(MakeSheet({"HudBarFill", 60, 4, 1, 0, Finish::kPlain, 0.0f, 0.5f}, [](Canvas& c, int) {
    const Rgba8 rows[4] = {Hex(0xffffff), Hex(0xe8e8e8), Hex(0xc8c8c8), Hex(0xa8a8a8)};
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 60; ++x) c.Put(x, y, rows[y]);
  }));
  out.push_back(MakeSheet({"IconHealth", 14, 14, 1, 0, Finish::kOutline}, [](Canvas& c, int) {
    DrawBadge(c, Badge::Square, kGreen, 7, 7, 6);
    DrawIcon(c, Icon::Cross, 7, 7, 3.5f);
  }));
  out.push_back(MakeSheet({"IconArmor", 14, 14, 1, 0, Finish::kOutline}, [](Canvas& c, int) {
    // The heater hangs lower than it rises, so its centre sits half a pixel up to leave room for
    // the outline below the tip.
    DrawBadge(c, Badge::Heater, kBlue, 7, 6.5f, 5.8f);
    DrawIcon(c, Icon::ShieldPlate, 7, 6.5f, 3.0f);
  }));
  // A timed power-up's HUD icon: its pickup's badge and icon, small.
  for (int i = 0; i < kPickupTypeCount; i++) {
    // The cast relies on the kinds being numbered from 0 without gaps.
    const PickupType type = PickupType(i);
    const PickupLook* look = LookOf(PickupTypeName(type));
    // A timed kind with no entry in kLooks gets no icon sheet, and nothing reports it.
    if (!IsTimedPowerUp(type) || !look) continue;
    out.push_back(
        MakeSheet({"IconPowerUp_" + std::string(look->name), 14, 14, 1, 0, Finish::kOutline}, [look](Canvas& c, int) {
          DrawBadge(c, look->badge, *look->ramp, 7, 7, 6);
          DrawIcon(c, look->icon, 7, 7, 3.6f);
        }));
  }
  out.push_back(MakeSheet({"Banner", 160, 32}, [](Canvas& c, int) {
    c.Fill(RoundRect{80, 16, 80, 16, 4}, Hex(0x0b0d14, 200));
    c.Fill(Cut{RoundRect{80, 16, 79, 15, 3}, RoundRect{80, 16, 78, 14, 2.5f}}, Hex(0xe8402a, 220));
    for (int x = 8; x < 152; ++x) {
      // Put replaces the pixel, alpha included, so these lines are 80% opaque whatever the plate
      // beneath them is.
      c.Put(x, 3, WithAlpha(Hex(0xffa21f), 0.8f));
      c.Put(x, 28, WithAlpha(Hex(0xffa21f), 0.8f));
    }
    for (int i = 0; i < 4; ++i) {  // hazard ticks at both ends
      c.Fill(Polygon{float(5 + i * 3), 8, float(7 + i * 3), 8, float(7 + i * 3), 24, float(5 + i * 3), 24},
             Hex(0xffa21f, 160));
      c.Fill(Polygon{float(145 + i * 3), 8, float(147 + i * 3), 8, float(147 + i * 3), 24, float(145 + i * 3), 24},
             Hex(0xffa21f, 160));
    }
  }));
  out.push_back(MakeSheet({"BossIndicator", 18, 18, 1, 0, Finish::kOutline}, [](Canvas& c, int) {
    const Ramp bone = RampOf(0xe9e2d8);
    // Bevelling the union as one shape shades only its outer edge; two separate bevels would draw
    // a seam where the jaw meets the skull.
    c.Bevel(Union{Circle{9, 7.5f, 6.5f}, RoundRect{9, 12.5f, 4, 3, 1}}, bone, 1.3f);
    c.Fill(Circle{6.3f, 8, 2.0f}, Hex(0xd0103a));
    c.Fill(Circle{11.7f, 8, 2.0f}, Hex(0xd0103a));
    c.Fill(Polygon{9, 10, 10, 12, 8, 12}, Hex(0x1a1018));
    for (int x = 6; x <= 12; x += 2) c.Put(x, 14, Hex(0x1a1018));
  }));
  out.push_back(MakeSheet({"PauseButton", 24, 24}, [](Canvas& c, int) {
    c.Fill(Circle{12, 12, 11.5f}, Hex(0x0b0d14, 150));
    c.Fill(Cut{Circle{12, 12, 11.5f}, Circle{12, 12, 10.5f}}, Hex(0xd8dde8, 200));
    c.Fill(RoundRect{9, 12, 1.8f, 5, 0.5f}, Hex(0xf0f2f6));
    c.Fill(RoundRect{15, 12, 1.8f, 5, 0.5f}, Hex(0xf0f2f6));
  }));
  out.push_back(MakeSheet({"StickBase", 48, 48}, [](Canvas& c, int) {
    c.Fill(Circle{24, 24, 23.5f}, Hex(0x0b0d14, 90));
    c.Fill(Cut{Circle{24, 24, 23.5f}, Circle{24, 24, 22}}, Hex(0xd8dde8, 150));
    c.Fill(Cut{Circle{24, 24, 12}, Circle{24, 24, 11}}, Hex(0xd8dde8, 60));
  }));
  out.push_back(MakeSheet({"StickKnob", 24, 24}, [](Canvas& c, int) {
    // The dome stops at radius 10.5, where the dark ring begins, so the two translucent layers do
    // not stack.
    c.Dome(Circle{12, 12, 10.5f}, 12, 12, 10.5f,
           {Hex(0x9aa4b8, 200), Hex(0xc4ccda, 210), Hex(0xe8edf5, 220), Hex(0xffffff, 230)});
    c.Fill(Cut{Circle{12, 12, 11.5f}, Circle{12, 12, 10.5f}}, Hex(0x0b0d14, 180));
  }));
  // The nine letters hold 41 columns: 3 + 41 × 4 + 8 gaps × 3 = 191, plus a pixel each for shadow
  // and outline. Longer text needs a wider sheet, as Put drops whatever falls outside.
  out.push_back(MakeSheet({"Logo", 200, 30}, [](Canvas& c, int) { DrawLogo(c); }));
}

}  // namespace lf::art
