// Drawing: headless frames checked at pixels (sorting, tint, blend, rotation, flip),
// culling, interpolation between logic frames, a golden frame, screenshots, the sprite
// library, and the camera (bounds, follow, shake, coordinate round trips).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/image_io.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {
namespace {

constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A sprite of one pixel per world unit, so that sizes read as units.
const Sprite& Solid(const std::string& name, int w, int h, Rgba8 c) {
  return SpriteLibrary::Add(name, Image(w, h, c), {SpriteFrame{0, 0, w, h, 0.5f, 0.5f, 1.0f}});
}

// Left half red, right half green: tells rotation and flips apart.
const Sprite& Halves() {
  Image img(4, 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++) img.At(x, y) = x < 2 ? kRed : kGreen;
  return SpriteLibrary::Add("halves", img, {SpriteFrame{0, 0, 4, 2, 0.5f, 0.5f, 1.0f}});
}

// 220 x 220 output pixels: the camera shows 22 x 22 units, 10 pixels per unit,
// world (0, 0) at pixel (110, 110), +y up.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(220, 220); }
  void TearDown() override {
    engine.reset();
    SortingLayers::Set({});
  }
  void Start(int w, int h) {
    engine.reset();
    Time::Reset();
    SetQuietLog(true);
    EngineOptions o;
    o.headless = true;
    o.window.width = w;
    o.window.height = h;
    engine = std::make_unique<Engine>(o);
    renderer().SetClearColor(Color::Black());
  }
  Renderer& renderer() { return engine->renderer(); }
  Scene& scene() { return engine->scene(); }
  SpriteRenderer& Put(const Sprite& s, Vec2 at, int layer = 0, int16_t order = 0) {
    GameObject& o = scene().CreateObject("sprite");
    o.SetPosition(at);
    auto& r = o.Add<SpriteRenderer>();
    r.sprite = &s;
    r.sortingLayer = layer;
    r.order = order;
    return r;
  }
  Image Frame() {
    renderer().Draw(scene(), 1.0f);
    return renderer().ReadFrame();
  }
  static Rgba8 At(const Image& img, Vec2 world) { return img.At(int(110 + world.x * 10), int(110 - world.y * 10)); }
  std::unique_ptr<Engine> engine;
};

TEST_F(RenderTest, LaterLayersThenHigherOrdersThenLaterSubmissionsDrawOnTop) {
  SortingLayers::Set({"BottomLayer", "NextTilesLayer"});
  const Sprite& red = Solid("red", 4, 4, kRed);
  const Sprite& blue = Solid("blue", 4, 4, kBlue);
  struct Case {
    int redLayer, redOrder, blueLayer, blueOrder;
    Rgba8 top;
  } cases[] = {
      {1, -100, 0, 100, kRed},                       // the layer wins over any order
      {0, 100, 1, -100, kBlue}, {0, 3, 0, 2, kRed},  // same layer: the higher order
      {0, -3, 0, -2, kBlue},                         // negative orders sort below
      {0, 0, 0, 0, kBlue},                           // a tie: the later submission (blue was added last)
  };
  auto& r = Put(red, {0, 0});
  auto& b = Put(blue, {1, 1});  // overlaps red's upper right quarter
  for (const Case& c : cases) {
    r.sortingLayer = c.redLayer;
    r.order = int16_t(c.redOrder);
    b.sortingLayer = c.blueLayer;
    b.order = int16_t(c.blueOrder);
    Image img = Frame();
    EXPECT_EQ(At(img, {0.5f, 0.5f}), c.top)
        << c.redLayer << "/" << c.redOrder << " vs " << c.blueLayer << "/" << c.blueOrder;
    EXPECT_EQ(At(img, {-1.5f, -1.5f}), kRed);  // red alone
    EXPECT_EQ(At(img, {2.5f, 2.5f}), kBlue);   // blue alone
  }
}

TEST_F(RenderTest, ScreenSpaceCommandsDrawAfterEveryWorldCommand) {
  struct Overlay : Drawable {
    void Collect(DrawList& out, float) override {
      DrawCommand& c = out.Add();
      c.kind = DrawCommand::Kind::Rect;
      c.screenSpace = true;
      c.order = -32768;  // even the lowest order is above the world
      c.position = {100, 100};
      c.position2 = {20, 20};
      c.color = Color(0, 1, 0, 1);
    }
  } overlay;
  renderer().AddDrawable(&overlay);  // before the sprite, so submission cannot explain it
  Put(Solid("red", 4, 4, kRed), {0, 0}, 0, 32767);
  Image img = Frame();
  EXPECT_EQ(img.At(110, 110), kGreen);
  renderer().RemoveDrawable(&overlay);
}

TEST_F(RenderTest, TintAlphaAndAdditiveBlend) {
  const Sprite& white = Solid("white", 4, 4, kWhite);
  struct Case {
    Color tint;
    bool additive;
    Rgba8 under;  // what the sprite is drawn over (a blue sprite, or black)
    Rgba8 expect;
  } cases[] = {
      {Color(1, 0, 0, 1), false, {0, 0, 0, 255}, kRed},
      {Color(1, 1, 1, 0.5f), false, {0, 0, 0, 255}, {128, 128, 128, 255}},
      {Color(1, 0, 0, 1), false, kBlue, kRed},               // alpha blend covers
      {Color(1, 0, 0, 1), true, kBlue, {255, 0, 255, 255}},  // additive adds light
      {Color(0, 1, 0, 0.5f), true, kBlue, {0, 128, 255, 255}},
  };
  for (const Case& c : cases) {
    scene().Clear();
    if (c.under.b) Put(Solid("under", 4, 4, c.under), {0, 0});
    auto& s = Put(white, {0, 0});
    s.color = c.tint;
    s.additive = c.additive;
    Rgba8 got = At(Frame(), {0, 0});
    EXPECT_NEAR(got.r, c.expect.r, 1);
    EXPECT_NEAR(got.g, c.expect.g, 1);
    EXPECT_NEAR(got.b, c.expect.b, 1);
  }
}

TEST_F(RenderTest, RotationTurnsCounterClockwiseAboutThePivotAndFlipsMirror) {
  auto& s = Put(Halves(), {0, 0});
  struct Case {
    float rotation;
    bool flipX, flipY;
    Vec2 redAt, greenAt;
  } cases[] = {
      {0, false, false, {-1, 0}, {1, 0}},   {90, false, false, {0, -1}, {0, 1}},  // +x turns to +y (up)
      {-90, false, false, {0, 1}, {0, -1}}, {180, false, false, {1, 0}, {-1, 0}},
      {0, true, false, {1, 0}, {-1, 0}},    {90, true, false, {0, 1}, {0, -1}},
  };
  for (const Case& c : cases) {
    s.gameObject().SetRotation(c.rotation);
    s.flipX = c.flipX;
    s.flipY = c.flipY;
    Image img = Frame();
    EXPECT_EQ(At(img, c.redAt), kRed) << c.rotation << (c.flipX ? " flipX" : "");
    EXPECT_EQ(At(img, c.greenAt), kGreen) << c.rotation << (c.flipX ? " flipX" : "");
  }
}

TEST_F(RenderTest, PivotAndScaleAndSizeOverridePlaceTheSprite) {
  // A cell sprite pivoted at its bottom-left covers exactly the cell right-up of it.
  const Sprite& cell = SpriteLibrary::Add("cell", Image(2, 2, kRed), {SpriteFrame{0, 0, 2, 2, 0.0f, 1.0f, 2.0f}});
  auto& s = Put(cell, {2, 2});
  Image img = Frame();
  EXPECT_EQ(At(img, {2.1f, 2.1f}), kRed);
  EXPECT_EQ(At(img, {2.9f, 2.9f}), kRed);
  EXPECT_NE(At(img, {1.9f, 2.5f}), kRed);
  EXPECT_NE(At(img, {3.1f, 2.5f}), kRed);
  s.size = {3, 1};  // three units wide, one tall
  s.gameObject().SetLocalScale({1, 2});
  img = Frame();
  EXPECT_EQ(At(img, {4.9f, 3.9f}), kRed);
  EXPECT_NE(At(img, {5.1f, 2.5f}), kRed);
  EXPECT_NE(At(img, {2.5f, 4.1f}), kRed);
}

TEST_F(RenderTest, SpritesOutsideTheViewAreCulled) {
  const Sprite& red = Solid("red", 2, 2, kRed);
  auto& inside = Put(red, {10.5f, 0});  // reaches into the view's edge at x = 11
  auto& outside = Put(red, {16, 0});
  Frame();
  EXPECT_EQ(renderer().lastFrame().drawn, 1);
  EXPECT_EQ(renderer().lastFrame().culled, 1);
  EXPECT_TRUE(inside.isVisible());
  EXPECT_FALSE(outside.isVisible());
  engine->camera().SetCenter({16, 0});
  Frame();
  EXPECT_TRUE(outside.isVisible());
  EXPECT_EQ(renderer().lastFrame().culled, 0);
}

TEST_F(RenderTest, DisabledRenderersDrawNothingAndLeaveTheRegistry) {
  auto& s = Put(Solid("red", 4, 4, kRed), {0, 0});
  EXPECT_EQ(renderer().drawableCount(), 1u);
  s.SetEnabled(false);
  EXPECT_EQ(renderer().drawableCount(), 0u);
  EXPECT_EQ(At(Frame(), {0, 0}), Rgba8({0, 0, 0, 255}));
  s.SetEnabled(true);
  s.gameObject().SetActive(false);
  EXPECT_EQ(renderer().drawableCount(), 0u);
  s.gameObject().SetActive(true);
  EXPECT_EQ(At(Frame(), {0, 0}), kRed);
}

TEST_F(RenderTest, DrawingFallsBetweenTheLastTwoLogicFramesAndTeleportsSnap) {
  auto& s = Put(Solid("red", 1, 1, kRed), {0, 0});
  GameObject& o = s.gameObject();
  auto drawnAt = [&](float alpha) {
    renderer().Draw(scene(), alpha);
    return renderer().drawList().commands().at(0).position;
  };
  engine->Frame(1.0f / 60);
  o.SetPosition(Vec2{1, 0});
  o.SetRotation(350);
  engine->Frame(1.0f / 60);
  EXPECT_NEAR(drawnAt(0.5f).x, 0.5f, 1e-5f);
  EXPECT_NEAR(renderer().drawList().commands()[0].rotation, -5.0f, 1e-4f);  // the short way round
  EXPECT_EQ(drawnAt(1.0f), Vec2(1, 0));

  o.SetPosition(Vec2{9, 0});  // a pooled object taken again elsewhere
  engine->Frame(1.0f / 60);
  EXPECT_EQ(drawnAt(0.25f), Vec2(9, 0));

  o.SetActive(false);
  engine->Frame(1.0f / 60);
  o.SetActive(true);
  o.SetPosition(Vec2{8, 0});  // re-enabled: no smear from where it was last drawn
  EXPECT_EQ(drawnAt(0.5f), Vec2(8, 0));
  engine->Frame(1.0f / 60);
  EXPECT_EQ(drawnAt(0.5f), Vec2(8, 0));
}

TEST_F(RenderTest, LinesAreQuadsOfTheirWidthBetweenTheTwoPoints) {
  auto& l = scene().CreateObject("beam").Add<LineRenderer>();
  l.SetPosition(0, {-5, -5});
  l.SetPosition(1, {5, 5});
  l.width = 1.0f;
  l.color = Color(0, 1, 0, 1);
  Image img = Frame();
  EXPECT_EQ(At(img, {0, 0}), kGreen);
  EXPECT_EQ(At(img, {4.5f, 4.5f}), kGreen);
  EXPECT_EQ(At(img, {0.3f, -0.3f}), kGreen);  // inside half the width across the line
  EXPECT_NE(At(img, {1, -1}), kGreen);        // 1.4 units across: outside
  EXPECT_NE(At(img, {6, 6}), kGreen);         // past the end
}

TEST_F(RenderTest, WorldTextIsCentredOnItsObject) {
  auto& t = scene().CreateObject("pop").Add<TextRenderer>();
  t.SetText("100");
  t.color = Color(1, 1, 0, 1);
  t.scale = 3.2f;  // 0.2 units per font pixel: 2 screen pixels at 10 pixels per unit
  Image img = Frame();
  int minX = 999, maxX = -1, minY = 999, maxY = -1;
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++)
      if (img.At(x, y).r > 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "no text drawn";
  EXPECT_NEAR((minX + maxX) / 2.0, 110, 2);
  EXPECT_NEAR((minY + maxY) / 2.0, 110, 2);
  EXPECT_EQ(maxY - minY + 1, 7 * 2);  // digits are capital height, 2 px per font pixel
}

// FNV-1a over the RGBA bytes of the frame.
uint64_t Hash(const Image& img) {
  uint64_t h = 1469598103934665603ull;
  for (const Rgba8& p : img.pixels)
    for (uint8_t b : {p.r, p.g, p.b, p.a}) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A fixed little scene: sprites in two layers, a tinted turned one, an additive glow,
// a line and world text. Any change in how frames are drawn shows here. The hash belongs
// to the software renderer of the SDL version in use: after an SDL upgrade, look at the
// saved frame and renew the constant if it still looks right.
void BuildGoldenScene(Scene& scene) {
  SortingLayers::Set({"BottomLayer", "NextTilesLayer"});
  Image floor(2, 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++) floor.At(x, y) = (x + y) % 2 ? Rgba8{40, 50, 64, 255} : Rgba8{56, 68, 84, 255};
  const Sprite& tile = SpriteLibrary::Add("g_floor", floor, {SpriteFrame{0, 0, 2, 2, 0.0f, 1.0f, 0.25f}});
  for (int y = -2; y < 2; y++)
    for (int x = -2; x < 2; x++) {
      GameObject& o = scene.CreateObject("floor");
      o.SetPosition(Vec2(float(x) * 8 + 0.5f, float(y) * 8 + 0.5f));
      o.Add<SpriteRenderer>().sprite = &tile;
    }
  Image arrow(6, 6, {0, 0, 0, 0});
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++)
      if (x <= y) arrow.At(x, y) = Rgba8{255, 255, 255, 255};
  const Sprite& a = SpriteLibrary::Add("g_arrow", arrow, {SpriteFrame{0, 0, 6, 6, 0.5f, 0.5f, 0.5f}});
  GameObject& actor = scene.CreateObject("actor");
  actor.SetPosition(Vec2{-3, 2});
  actor.SetRotation(30);
  auto& s = actor.Add<SpriteRenderer>();
  s.sprite = &a;
  s.color = Color(0.2f, 0.9f, 0.8f, 1);
  s.SetSortingLayer("NextTilesLayer");
  GameObject& glow = scene.CreateObject("glow");
  glow.SetPosition(Vec2{3, -2});
  auto& g = glow.Add<SpriteRenderer>();
  g.sprite = &a;
  g.flipX = true;
  g.additive = true;
  g.color = Color(1, 0.6f, 0.1f, 0.8f);
  g.SetSortingLayer("NextTilesLayer");
  auto& line = scene.CreateObject("beam").Add<LineRenderer>();
  line.SetPosition(0, {-8, -8});
  line.SetPosition(1, {8, 4});
  line.width = 0.6f;
  line.color = Color(0.4f, 1, 1, 0.9f);
  line.additive = true;
  auto& text = scene.CreateObject("pop").Add<TextRenderer>();
  text.gameObject().SetPosition(Vec2{0, 6});
  text.SetText("x1.5");
  text.color = Color(1, 0.9f, 0.2f, 1);
}

TEST_F(RenderTest, GoldenFrame) {
  Start(88, 88);  // 4 px per unit
  renderer().SetClearColor(Color(0.07f, 0.08f, 0.11f, 1));
  BuildGoldenScene(scene());
  Image img = Frame();
  ASSERT_EQ(img.width, 88);
  const uint64_t kGolden = 0x99c61a80bac5881cull;
  EXPECT_EQ(Hash(img), kGolden) << std::hex << "frame hash 0x" << Hash(img);
  if (Hash(img) != kGolden) SavePng(img, testing::TempDir() + "render_golden_actual.png");
}

TEST_F(RenderTest, SaveScreenshotWritesTheLastFrameAsAReadablePng) {
  Put(Solid("red", 4, 4, kRed), {0, 0});
  Image drawn = Frame();
  std::string path = testing::TempDir() + "render_screenshot.png";
  std::remove(path.c_str());
  ASSERT_TRUE(renderer().SaveScreenshot(path));
  auto loaded = LoadPng(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->width, 220);
  EXPECT_EQ(loaded->height, 220);
  EXPECT_TRUE(loaded->pixels == drawn.pixels);
  EXPECT_FALSE(renderer().SaveScreenshot("/nonexistent-dir/x.png"));
}

TEST_F(RenderTest, SteadyFramesAllocateNothing) {
  const Sprite& red = Solid("red", 2, 2, kRed);
  for (int i = 0; i < 300; i++) Put(red, {float(i % 20) - 10, float(i / 20) - 8}, 0, int16_t(i % 7));
  // Scaled sprites across every edge of the picture, opaque and see-through: the software
  // renderer once made a temporary surface for each of those in every frame.
  const Sprite& glass = Solid("glass", 3, 3, Rgba8{0, 0, 255, 128});
  for (Vec2 at : {Vec2{-11, 0}, Vec2{11, 3}, Vec2{0, 11}, Vec2{-4, -11}, Vec2{11, 11}}) {
    Put(red, at);
    Put(glass, at + Vec2{0.5f, 0.5f}, 0, 1);
  }
  // Turned sprites that keep their angle (splats, shots in flight), tinted and additive.
  const Sprite& halves = Halves();
  for (int i = 0; i < 12; i++) {
    SpriteRenderer& turned = Put(halves, {float(i) * 1.7f - 10, 9}, 0, 2);
    turned.gameObject().SetRotation(float(i * 31));
    turned.color = Color(0.5f, 0.1f, 0.1f, 0.8f);
    turned.additive = i % 3 == 0;
  }
  auto& t = scene().CreateObject("pop").Add<TextRenderer>();
  t.SetText("1234");
  for (int i = 0; i < 3; i++) renderer().Draw(scene(), 1.0f);  // textures, buffers and turned pictures are made
  uint64_t before = AllocationCount();
  renderer().Draw(scene(), 1.0f);
  EXPECT_EQ(AllocationCount() - before, 0u);
}

// Turned sprites are drawn directly at first and from a picture of their own once they
// keep their angle: both ways must look the same (up to SDL's rounding of a blend).
TEST_F(RenderTest, TurnedSpritesLookTheSameDrawnDirectlyOrFromTheirPicture) {
  const Sprite& halves = Halves();
  const Sprite& glass = Solid("glass", 3, 3, Rgba8{0, 0, 255, 128});
  for (int i = 0; i < 10; i++) {
    SpriteRenderer& s = Put(i % 2 ? halves : glass, {float(i) * 2.1f - 9.7f, float(i % 3) * 3 - 3.2f}, 0, int16_t(i));
    s.gameObject().SetRotation(float(i * 37 + 5));
    s.gameObject().SetLocalScale(Vec2(1.0f + 0.3f * float(i % 4), 1.0f));
    s.color = i % 4 == 1 ? Color(1, 0.6f, 0.2f, 0.7f) : Color::White();
    s.additive = i % 5 == 0;
    s.flipX = i % 3 == 0;
  }
  Image direct = Frame();
  Frame();
  Image fromPicture = Frame();
  ASSERT_EQ(direct.pixels.size(), fromPicture.pixels.size());
  int worst = 0, drawn = 0;
  for (size_t i = 0; i < direct.pixels.size(); i++) {
    const Rgba8 &a = direct.pixels[i], &b = fromPicture.pixels[i];
    worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    drawn += a.r || a.g || a.b;
  }
  EXPECT_GT(drawn, 2000);  // the sprites are there
  EXPECT_LE(worst, 2);
}

// The batching path (every renderer with a GPU): sheets, letters and rectangles come from
// atlas pages, so each sprite must still show its own picture, tinted as asked.
TEST_F(RenderTest, BatchedSpritesDrawTheirOwnPartOfTheAtlas) {
  engine.reset();
  EngineOptions o;
  o.headless = true;
  o.window.width = o.window.height = 220;
  o.window.batching = 1;
  engine = std::make_unique<Engine>(o);
  renderer().SetClearColor(Color::Black());
  Put(Solid("red", 2, 2, kRed), {-6, 0});
  Put(Halves(), {0, 0});
  Put(Solid("blue", 2, 2, kBlue), {6, 0}).color = Color(0, 1, 1, 1);  // blue tinted cyan: blue
  auto& label = scene().CreateObject("label").Add<TextRenderer>();
  label.gameObject().SetPosition(Vec2{0, 6});
  label.SetText("#");
  Image img = Frame();
  EXPECT_GT(renderer().lastFrame().batches, 0);
  EXPECT_LE(renderer().lastFrame().batches, 3);  // one page: only blend modes split the run
  auto at = [&](int x, int y) { return img.pixels[size_t(y) * 220 + size_t(x)]; };
  EXPECT_EQ(at(50, 110), kRed);
  EXPECT_EQ(at(95, 110), kRed);    // the halves' left half
  EXPECT_EQ(at(125, 110), kGreen);  // and right half
  EXPECT_EQ(at(170, 110), kBlue);
  int lit = 0;  // the "#" over (0, 6): white letter pixels
  for (int y = 40; y < 80; y++)
    for (int x = 90; x < 130; x++) lit += at(x, y) == kWhite;
  EXPECT_GT(lit, 10);
}

TEST_F(RenderTest, UiScaleIsAWholeStepOfAbout480Pixels) {
  struct Case {
    int w, h, scale;
  } cases[] = {{1280, 720, 1}, {1920, 1080, 2}, {2560, 1440, 3}, {640, 360, 1}, {1080, 1920, 1}, {3840, 2160, 4}};
  for (const Case& c : cases) {
    Start(c.w, c.h);
    EXPECT_EQ(renderer().uiScale(), c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(renderer().canvasSize(), Vec2(float(c.w) / float(c.scale), float(c.h) / float(c.scale)));
  }
}

// A chosen UI scale makes text bigger on a 720p screen, as far as the screens still fit a
// canvas of 640 x 360.
TEST_F(RenderTest, AChosenUiScaleHoldsWhileTheCanvasFits) {
  struct Case {
    int w, h, choice, scale;
  } cases[] = {{1280, 720, 0, 1},  {1280, 720, 1, 1},  {1280, 720, 2, 2}, {1280, 720, 3, 2},
               {1920, 1080, 1, 1}, {1920, 1080, 3, 3}, {780, 360, 3, 1},  {2560, 1440, 2, 2}};
  for (const Case& c : cases) {
    Start(c.w, c.h);
    renderer().SetUiScaleChoice(c.choice);
    EXPECT_EQ(renderer().uiScale(), c.scale) << c.w << "x" << c.h << " at " << c.choice;
    Vec2 canvas = renderer().canvasSize();
    EXPECT_GE(canvas.x, 640) << c.w << "x" << c.h << " at " << c.choice;
    EXPECT_GE(canvas.y, 360) << c.w << "x" << c.h << " at " << c.choice;
  }
}

TEST(SpriteLibrary, MissingNamesGiveAPlaceholderAndOneErrorEach) {
  SetQuietLog(true);
  int errors = LoggedErrorCount();
  const Sprite* a = SpriteLibrary::Get("no-such-sprite");
  const Sprite* b = SpriteLibrary::Get("no-such-sprite");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->image->At(0, 0), Rgba8({255, 0, 255, 255}));
  EXPECT_EQ(LoggedErrorCount(), errors + 1);
  SpriteLibrary::Get("another-missing-one");
  EXPECT_EQ(LoggedErrorCount(), errors + 2);
  EXPECT_EQ(SpriteLibrary::Find("no-such-sprite"), nullptr);
}

TEST(SpriteLibrary, ReplacingKeepsTheSpriteAndGivesItAFreshTexture) {
  const Sprite& first = SpriteLibrary::Add("replaced", Image(2, 2, kRed), {});
  int slot = first.texture;
  const Sprite& second = SpriteLibrary::Add("replaced", Image(3, 1, kBlue), {});
  EXPECT_EQ(&first, &second);  // components keep their pointers
  EXPECT_NE(second.texture, slot);
  EXPECT_EQ(second.frames.at(0).w, 3);  // no frames given: the whole image
  EXPECT_EQ(second.image->At(0, 0), kBlue);
  EXPECT_EQ(SpriteLibrary::Find("replaced"), &second);
}

// ---- Camera ---------------------------------------------------------------------------

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    cam.SetViewport({1280, 720}, {1280, 720});
  }
  Scene scene;
  CameraSystem cam;
};

TEST_F(CameraTest, ViewSizeReadsWellOnWideAndNarrowScreens) {
  struct Case {
    float w, h, viewW, viewH;
  } cases[] = {
      {1280, 720, 22 * 16.0f / 9, 22},
      {2400, 1080, 22 * 2400.0f / 1080, 22},  // a phone held sideways: wider, same height
      {1024, 768, 22 * 4.0f / 3, 22},
      {720, 1280, 14, 14 * 1280.0f / 720},  // portrait: at least 14 units across
  };
  for (const Case& c : cases) {
    cam.SetViewport({c.w, c.h}, {c.w, c.h});
    EXPECT_NEAR(cam.viewSize().x, c.viewW, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(cam.viewSize().y, c.viewH, 1e-3f) << c.w << "x" << c.h;
  }
}

TEST_F(CameraTest, FollowingStaysInsideTheArenaWhereTheViewAllows) {
  GameObject& player = scene.CreateObject("player");
  cam.SetBounds({-20.5f, -20.5f}, {19.5f, 19.5f});
  struct Case {
    Vec2 output, target, center;
  } cases[] = {
      // Square screen: 22 x 22 units, so the centre keeps 11 units from every edge.
      {{800, 800}, {0, 0}, {0, 0}},
      {{800, 800}, {-4, 6}, {-4, 6}},
      {{800, 800}, {19, 19}, {8.5f, 8.5f}},
      {{800, 800}, {-20, 3}, {-9.5f, 3}},
      {{800, 800}, {-19, -30}, {-9.5f, -9.5f}},
      // 16:9: 39.1 units across, barely inside 40, so x hardly moves.
      {{1280, 720}, {15, 0}, {19.5f - 11 * 16.0f / 9, 0}},
      {{1280, 720}, {-15, -15}, {-20.5f + 11 * 16.0f / 9, -9.5f}},
      // 21:9: wider than the arena, so centred across.
      {{2520, 1080}, {15, 12}, {-0.5f, 8.5f}},
  };
  for (const Case& c : cases) {
    cam.SetViewport(c.output, c.output);
    player.SetPosition(c.target);
    cam.SetTarget(player.handle());
    EXPECT_NEAR(cam.center().x, c.center.x, 1e-4f) << c.target.x << "," << c.target.y;
    EXPECT_NEAR(cam.center().y, c.center.y, 1e-4f) << c.target.x << "," << c.target.y;
    Rect v = cam.viewRect();
    if (v.Size().x < 40) {
      EXPECT_GE(v.min.x, -20.5f - 1e-4f);
      EXPECT_LE(v.max.x, 19.5f + 1e-4f);
    }
  }
}

TEST_F(CameraTest, FollowGlidesTheSameWayAtAnyFrameRate) {
  GameObject& player = scene.CreateObject("player");
  auto run = [&](int fps) {
    CameraSystem c;
    c.SetViewport({800, 800}, {800, 800});
    player.SetPosition(Vec2{0, 0});
    c.SetTarget(player.handle());
    player.SetPosition(Vec2{6, -3});
    for (int i = 0; i < fps / 4; i++) c.Update(1.0f / float(fps));  // a quarter second
    return c.center();
  };
  Vec2 at60 = run(60), at144 = run(144), at120 = run(120);
  EXPECT_GT(at60.x, 3.0f);  // well on its way...
  EXPECT_LT(at60.x, 6.0f);  // ...but not there at once
  EXPECT_NEAR(at144.x, at60.x, 1e-3f);
  EXPECT_NEAR(at120.y, at60.y, 1e-3f);
  CameraSystem paused;
  paused.SetTarget(player.handle(), false);
  paused.Update(0);
  EXPECT_EQ(paused.center(), Vec2(0, 0));
}

TEST_F(CameraTest, ShakePresetZeroIsShortSmallAndDecaying) {
  Random::SeedAll(7);
  cam.Shake(0);
  float first = 0, last = 0, biggest = 0;
  int frames = 0;
  while (frames < 120) {
    cam.Update(1.0f / 60);
    if (!cam.shaking()) break;
    float d = cam.shakeOffset().Length();
    biggest = std::max(biggest, d);
    if (frames < 3) first = std::max(first, d);
    last = d;
    frames++;
  }
  EXPECT_NEAR(frames, 15, 1);  // 0.25 s at 60 frames per second
  EXPECT_GT(biggest, 0.05f);
  EXPECT_LE(biggest, 0.3f * std::sqrt(2.0f));
  EXPECT_LT(last, first);
  EXPECT_EQ(cam.shakeOffset(), Vec2(0, 0));  // over: back on the centre
  cam.Shake(1);
  cam.Update(1.0f / 60);
  cam.Shake(2);  // a light shake does not cut the heavy one short
  for (int i = 0; i < 12; i++) cam.Update(1.0f / 60);
  EXPECT_TRUE(cam.shaking());
  cam.Shake(99);  // unknown presets do nothing
}

// The player's shake option scales every preset; at 0 nothing moves, and every shake is
// traced with the amount the player chose, so a run can prove it.
TEST_F(CameraTest, TheShakeOptionScalesEveryPresetAndZeroNeverMoves) {
  std::vector<std::string> lines;
  Trace::SetListener(
      [](void* c, const char* line, size_t n) { static_cast<std::vector<std::string>*>(c)->emplace_back(line, n); },
      &lines);
  struct Case {
    float amount;
    float largest;  // the biggest offset allowed: the preset's amplitude times the amount, on both axes
  } cases[] = {{0, 0}, {0.5f, 0.15f * std::sqrt(2.0f)}, {1, 0.3f * std::sqrt(2.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Random::SeedAll(7);
    cam.Reset();
    cam.SetShakeAmount(c.amount);
    cam.Reset();  // a scene load keeps the player's choice
    EXPECT_EQ(cam.shakeAmount(), c.amount);
    lines.clear();
    cam.Shake(0);
    float biggest = 0;
    for (int i = 0; i < 30; i++) {
      cam.Update(1.0f / 60);
      biggest = std::max(biggest, cam.shakeOffset().Length());
    }
    EXPECT_LE(biggest, c.largest + 1e-6f);
    if (c.amount == 0) EXPECT_FALSE(cam.shaking());
    else EXPECT_GT(biggest, c.largest * 0.15f);
    ASSERT_EQ(lines.size(), 1u);
    char amount[32];
    std::snprintf(amount, sizeof amount, "\"amount\":%g", double(c.amount));
    EXPECT_NE(lines[0].find("\"event\":\"shake\",\"preset\":\"standard\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(amount), std::string::npos) << lines[0];
  }
  Trace::SetListener(nullptr, nullptr);
}

TEST_F(CameraTest, ScreenAndWorldCoordinatesRoundTrip) {
  // A high-density display: twice as many output pixels as window pixels.
  cam.SetViewport({2560, 1440}, {1280, 720});
  cam.SetCenter({3, -2});
  EXPECT_NEAR(cam.WorldToScreen({3, -2}).x, 640, 1e-3f);
  EXPECT_NEAR(cam.WorldToScreen({3, -2}).y, 360, 1e-3f);
  EXPECT_NEAR(cam.ScreenToWorld({640, 0}).y, -2 + 11, 1e-3f);  // top edge, y up
  EXPECT_NEAR(cam.ScreenToWorld({0, 360}).x, 3 - 11 * 16.0f / 9, 1e-3f);
  for (Vec2 p : {Vec2{0, 0}, Vec2{-7.25f, 4.5f}, Vec2{12, -9}}) {
    Vec2 back = cam.ScreenToWorld(cam.WorldToScreen(p));
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
  }
  EXPECT_NEAR(cam.WorldToOutput({3, -2}).x, 1280, 1e-3f);
}

}  // namespace
}  // namespace lf
