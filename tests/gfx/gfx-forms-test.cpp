// Logical and physical forms of device contexts of the sample model: spooler
// forms by name, paper codes, custom sizes, the output paper setting and
// the landscape turn. Lengths are 1/18432 inch; the model's papers (0.1 mm):
// A4 2100 x 2970 (code 9), Letter 2159 x 2794 (1), A5 1480 x 2100 (11),
// A6 1050 x 1480 without device code (70), Postcard 1000 x 1480 (275),
// custom 262 (900 x 1270 up to 3048 x 12000); margins 42 each but A5's;
// table 10 = 3.
#include <cstring>
#include <string>

#include "gfx-devmode-fixture.h"

namespace {

// 0.1 mm to 1/18432 inch, with the module's single-precision factor.
LONG local_Units(LONG tenths) {
  return static_cast<LONG>(static_cast<float>(tenths * 100) * (18432.0f * (1.0f / 25400.0f)));
}

std::string local_Name(const WCHAR* name) {
  std::string out;
  for (; *name; ++name) out += static_cast<char>(*name);
  return out;
}

class GfxFormsTest : public GfxDevmodeTest {
 protected:
  void TearDown() override {
    for (DHPDEV p : live_) disable(p);
    GfxDevmodeTest::TearDown();
  }
  // An own devmode with these fields, paper and form name.
  std::vector<BYTE> devmode(DWORD fields, SHORT paper, const char16_t* form, SHORT width = 0, SHORT length = 0,
                            SHORT orientation = DMORIENT_PORTRAIT) {
    std::vector<BYTE> dm = own_;
    memcpy(dm.data() + DMO_FIELDS, &fields, 4);
    memcpy(dm.data() + DMO_PAPER_SIZE, &paper, 2);
    memcpy(dm.data() + DMO_PAPER_WIDTH, &width, 2);
    memcpy(dm.data() + DMO_PAPER_LENGTH, &length, 2);
    memcpy(dm.data() + DMO_ORIENTATION, &orientation, 2);
    memset(dm.data() + DMO_FORM_NAME, 0, 64);
    for (size_t i = 0; form && form[i] && i < 31; ++i) memcpy(dm.data() + DMO_FORM_NAME + 2 * i, &form[i], 2);
    return dm;
  }
  const PdevContext* open(std::vector<BYTE>& dm) {
    DHPDEV p = enable(reinterpret_cast<DEVMODEW*>(dm.data()));
    if (p) live_.push_back(p);
    return reinterpret_cast<const PdevContext*>(p);
  }
  bool addForm(const char16_t* name, LONG width, LONG length) {
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(name);
    form.Size = {width, length};
    form.ImageableArea = {0, 0, width, length};
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form));
  }

  std::vector<DHPDEV> live_;
};

struct FormExpect {
  std::string name;
  LONG width, length, left, top, right, bottom;
  int paperKey;  // -1: no paper record
  DWORD landscape, fromDefault;
};

void local_Check(const FormGeometry& f, const FormExpect& e, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(local_Name(f.name), e.name);
  EXPECT_EQ(f.paperWidth, e.width);
  EXPECT_EQ(f.paperLength, e.length);
  EXPECT_EQ(f.imageLeft, e.left);
  EXPECT_EQ(f.imageTop, e.top);
  EXPECT_EQ(f.imageRight, e.right);
  EXPECT_EQ(f.imageBottom, e.bottom);
  if (e.paperKey < 0) {
    EXPECT_EQ(f.paper, nullptr);
  } else {
    ASSERT_NE(f.paper, nullptr);
    EXPECT_EQ(f.paper->key, e.paperKey);
  }
  EXPECT_EQ(f.landscape, e.landscape);
  EXPECT_EQ(f.fromDefaultPaper, e.fromDefault);
}

// A form filled from a paper record of w x l (0.1 mm) with the model's
// 4.2 mm margins: the right and bottom edges are the converted size less
// the converted margin.
FormExpect local_Paper(const char* name, LONG w, LONG l, int key) {
  return {name, local_Units(w), local_Units(l), local_Units(42), local_Units(42), local_Units(w) - local_Units(42),
          local_Units(l) - local_Units(42), key, 0, 0};
}

// A spooler form of w x l (0.1 mm) with the margins of its paper record:
// the edges are converted from the size less the margin.
FormExpect local_Form(const char* name, LONG w, LONG l, int key) {
  return {name, local_Units(w), local_Units(l), local_Units(42), local_Units(42), local_Units(w - 42),
          local_Units(l - 42), key, 0, 0};
}

}  // namespace

TEST_F(GfxFormsTest, LogicalForms) {
  ASSERT_TRUE(addForm(u"Custom Size 1", 100000, 150000));
  const FormExpect a4 = local_Paper("A4", 2100, 2970, 9);
  struct Case {
    const char* what;
    std::vector<BYTE> dm;
    FormExpect logical;
  } cases[] = {
      {"built-in form name", devmode(DM_FORMNAME, 0, u"A4"), local_Form("A4", 2100, 2970, 9)},
      // The custom paper has a size range: margins aligned (1000 % 3 = 1).
      {"user form by name only", devmode(DM_FORMNAME, 0, u"Custom Size 1"),
       {"Custom Size 1", local_Units(1000), local_Units(1500), local_Units(42), local_Units(42), local_Units(1000 - 43),
        local_Units(1500 - 42), 262, 0, 0}},
      // A5's margins differ on each edge: left 30, top 50, right 70, bottom 90.
      {"unknown form name, then the paper code", devmode(DM_FORMNAME | DM_PAPERSIZE, 11, u"Nowhere"),
       {"A5", local_Units(1480), local_Units(2100), local_Units(30), local_Units(50),
        local_Units(1480) - local_Units(70), local_Units(2100) - local_Units(90), 11, 0, 0}},
      {"paper code only", devmode(DM_PAPERSIZE, 9, nullptr), a4},
      {"custom size of a paper", devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 0, nullptr, 2095, 2978), a4},
      // 1234 % 3 = 1 and 2345 % 3 = 2 widen the right and bottom margins.
      {"custom size of no paper", devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 256, nullptr, 1234, 2345),
       {"", local_Units(1234), local_Units(2345), local_Units(42), local_Units(42), local_Units(1234 - 43),
        local_Units(2345 - 44), -1, 0, 0}},
  };
  for (Case& c : cases) {
    const PdevContext* ctx = open(c.dm);
    ASSERT_NE(ctx, nullptr) << c.what;
    local_Check(ctx->logicalForm, c.logical, c.what);
  }
}

TEST_F(GfxFormsTest, CustomSizeMatchesWithinTenthsOfAMillimetre) {
  std::vector<BYTE> near = devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 0, nullptr, 2105, 2960);
  const PdevContext* a = open(near);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->logicalForm.paper, nullptr);
  EXPECT_EQ(a->logicalForm.paper->key, 9);
  std::vector<BYTE> far = devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 0, nullptr, 2111, 2970);
  const PdevContext* b = open(far);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->logicalForm.paper, nullptr);
}

TEST_F(GfxFormsTest, PhysicalForms) {
  const FormExpect a4 = local_Paper("A4", 2100, 2970, 9);
  // Same paper (267, the default) with a paper that has a device code: an exact copy.
  std::vector<BYTE> same = devmode(DM_PAPERSIZE, 9, nullptr);
  const PdevContext* c1 = open(same);
  ASSERT_NE(c1, nullptr);
  local_Check(c1->physicalForm, a4, "same paper");

  // Output paper A4 under a Letter document.
  std::vector<BYTE> other = devmode(DM_PAPERSIZE, 1, nullptr);
  ASSERT_TRUE(set(other, 262, 9));
  const PdevContext* c2 = open(other);
  ASSERT_NE(c2, nullptr);
  local_Check(c2->logicalForm, local_Paper("Letter", 2159, 2794, 1), "letter document");
  local_Check(c2->physicalForm, local_Form("A4", 2100, 2970, 9), "output paper A4");

  // A6 has no device code: the default paper (Letter) is large enough and
  // is taken as it is.
  std::vector<BYTE> a6 = devmode(DM_PAPERSIZE, 70, nullptr);
  const PdevContext* c3 = open(a6);
  ASSERT_NE(c3, nullptr);
  ASSERT_NE(c3->physicalForm.paper, nullptr);
  EXPECT_EQ(c3->physicalForm.paper->key, 1);
  EXPECT_EQ(c3->physicalForm.fromDefaultPaper, 1u);

  // A user size without a paper: the custom paper record behind a copy.
  std::vector<BYTE> user = devmode(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, nullptr, 1234, 2345);
  const PdevContext* c4 = open(user);
  ASSERT_NE(c4, nullptr);
  ASSERT_NE(c4->physicalForm.paper, nullptr);
  EXPECT_EQ(c4->physicalForm.paper->key, 262);
  EXPECT_EQ(c4->physicalForm.paperWidth, c4->logicalForm.paperWidth);
  EXPECT_EQ(c4->physicalForm.imageBottom, c4->logicalForm.imageBottom);
}

TEST_F(GfxFormsTest, LandscapeOnlyWithTheOrientationField) {
  const LONG w = local_Units(2100), l = local_Units(2970);
  std::vector<BYTE> turned = devmode(DM_PAPERSIZE | DM_ORIENTATION, 9, nullptr, 0, 0, DMORIENT_LANDSCAPE);
  const PdevContext* a = open(turned);
  ASSERT_NE(a, nullptr);
  local_Check(a->logicalForm,
              {"A4", l, w, local_Units(42), local_Units(42), l - local_Units(42), w - local_Units(42), 9, 1, 0},
              "turned");
  std::vector<BYTE> plain = devmode(DM_PAPERSIZE, 9, nullptr, 0, 0, DMORIENT_LANDSCAPE);
  const PdevContext* b = open(plain);
  ASSERT_NE(b, nullptr);
  local_Check(b->logicalForm, local_Paper("A4", 2100, 2970, 9), "not turned");
}

// The surface is the logical form's printable area in pixels at the
// devmode's resolution. A custom size smaller than the margins (8.4 mm
// across) has a negative printable extent: no surface is made, and no size
// wraps round to an immense one; a size just over them gets its few pixels.
TEST_F(GfxFormsTest, ASurfaceOnlyForAPrintableArea) {
  struct Case {
    SHORT width, length;
    bool made;
  } cases[] = {
      {1, 1, false}, {50, 3000, false}, {3000, 50, false}, {80, 80, false},
      {100, 100, true}, {1234, 2345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.length));
    std::vector<BYTE> dm = devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 256, nullptr, c.width, c.length);
    const PdevContext* ctx = open(dm);
    ASSERT_NE(ctx, nullptr);
    const FormGeometry& f = ctx->logicalForm;
    SHORT resolution = 0;
    memcpy(&resolution, ctx->settings + DMO_PRINT_QUALITY, sizeof resolution);
    ASSERT_GT(resolution, 0);
    HSURF surface = fn_.enableSurface(reinterpret_cast<DHPDEV>(const_cast<PdevContext*>(ctx)));
    EXPECT_EQ(surface != nullptr, c.made);
    if (!surface) continue;
    // Pixels worked out from the form's edges, as whole pixels below the length.
    const double perUnit = resolution / 18432.0;
    SURFOBJ* so = EngLockSurface(surface);
    ASSERT_NE(so, nullptr);
    EXPECT_NEAR(so->sizlBitmap.cx, (f.imageRight - f.imageLeft) * perUnit, 1.0);
    EXPECT_NEAR(so->sizlBitmap.cy, (f.imageBottom - f.imageTop) * perUnit, 1.0);
    EXPECT_GT(so->sizlBitmap.cx, 0);
    EXPECT_LT(so->sizlBitmap.cx, 10000);
    EngUnlockSurface(so);
    fn_.disableSurface(reinterpret_cast<DHPDEV>(const_cast<PdevContext*>(ctx)));
  }
}
