// Resets of a device context: a job whose output has begun keeps its
// settings but takes the new paper fields, the physical form moves with
// the job, and the new context prints after the old one is gone; the
// 49-byte text field is carried within its bounds.
#include <cstring>
#include <string>

#include "gfx-fixture.h"
#include "pdev.h"

namespace {

class GfxResetTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(enableDriver());
    DHPDEV base = enable(nullptr);
    ASSERT_NE(base, nullptr);
    const PdevContext* c = ctx(base);
    own_.assign(c->settings, c->settings + PDEV_DEVMODE_BYTES);
    disable(base);
  }
  static PdevContext* ctx(DHPDEV pdev) { return reinterpret_cast<PdevContext*>(pdev); }
  static SHORT shortAt(const PdevContext* c, size_t offset) {
    SHORT v = 0;
    memcpy(&v, c->settings + offset, 2);
    return v;
  }
  std::vector<BYTE> withFields(SHORT orientation, SHORT paper, SHORT copies) const {
    std::vector<BYTE> dm = own_;
    DWORD fields = 0;
    memcpy(&fields, dm.data() + DMO_FIELDS, 4);
    fields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    memcpy(dm.data() + DMO_FIELDS, &fields, 4);
    memcpy(dm.data() + DMO_ORIENTATION, &orientation, 2);
    memcpy(dm.data() + DMO_PAPER_SIZE, &paper, 2);
    memcpy(dm.data() + DMO_COPIES, &copies, 2);
    return dm;
  }

  std::vector<BYTE> own_;
};

}  // namespace

TEST_F(GfxResetTest, JobWithOutputBegunMovesAndPrintsOnTheNewContext) {
  std::vector<BYTE> first = withFields(DMORIENT_PORTRAIT, 1, 2);  // Letter, 2 copies
  DHPDEV pdev = enable(reinterpret_cast<DEVMODEW*>(first.data()));
  ASSERT_NE(pdev, nullptr);
  PdevContext* c = ctx(pdev);
  HSURF surface = fn_.enableSurface(pdev);
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_TRUE(fn_.startDoc(so, const_cast<LPWSTR>(u"Doc"), 9));
  ASSERT_TRUE(fn_.startPage(so));
  ASSERT_TRUE(fn_.sendPage(so));
  // The job's output has begun and each page may take its own paper.
  c->pageState.pageFlags |= DOC_PAGE_OUTPUT_BEGUN;
  c->job.samePaper = 0;
  c->settings[PDEV_DEVMODE_BYTES + 100] = 0x5A;  // a byte of the full settings
  DddRecord* oldPaper = c->physicalForm.paper;
  ASSERT_NE(oldPaper, nullptr);

  std::vector<BYTE> second = withFields(DMORIENT_LANDSCAPE, 9, 5);  // A4 landscape, 5 copies
  DHPDEV next = enable(reinterpret_cast<DEVMODEW*>(second.data()));
  ASSERT_NE(next, nullptr);
  PdevContext* n = ctx(next);
  ASSERT_TRUE(fn_.resetPdev(pdev, next));

  // The old settings with the new paper fields.
  EXPECT_EQ(shortAt(n, DMO_ORIENTATION), DMORIENT_LANDSCAPE);
  EXPECT_EQ(shortAt(n, DMO_PAPER_SIZE), 9);
  EXPECT_EQ(shortAt(n, DMO_COPIES), 2);
  EXPECT_EQ(n->settings[PDEV_DEVMODE_BYTES + 100], 0x5A);
  // The old physical form (Letter) replaced the new one; the old context
  // keeps no pointer to it.
  EXPECT_EQ(n->physicalForm.paper, oldPaper);
  EXPECT_EQ(n->physicalForm.paper->key, 1);
  EXPECT_EQ(c->physicalForm.paper, nullptr);
  EXPECT_EQ(n->entryFlags & (PDEV_RESET_IN_DOC | PDEV_DOC_STARTED | PDEV_PAGE_OPENED),
            PDEV_RESET_IN_DOC | PDEV_DOC_STARTED | PDEV_PAGE_OPENED);
  EXPECT_NE(n->pageState.pageFlags & DOC_PAGE_RESET, 0u);
  EXPECT_EQ(std::u16string(n->job.documentName), u"Doc");
  ASSERT_FALSE(jobs_.empty());
  EXPECT_EQ(n->jobId, jobs_.back());  // the spooler job the document runs in

  // The old context goes first, then the new one prints its page.
  EngUnlockSurface(so);
  fn_.disableSurface(pdev);
  disable(pdev);
  HSURF nextSurface = fn_.enableSurface(next);
  ASSERT_NE(nextSurface, nullptr);
  SURFOBJ* ns = EngLockSurface(nextSurface);
  EXPECT_TRUE(fn_.startDoc(ns, const_cast<LPWSTR>(u"Doc"), 9));
  EXPECT_EQ(n->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN, DOC_PAGE_OUTPUT_BEGUN);  // nothing restarted
  EXPECT_TRUE(fn_.startPage(ns));
  EXPECT_EQ(n->entryFlags & PDEV_RESET_IN_DOC, 0u);
  EXPECT_TRUE(fn_.sendPage(ns));
  EXPECT_TRUE(fn_.endDoc(ns, 0));
  EXPECT_EQ(n->entryFlags & (PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_RESET_IN_DOC), 0u);
  EngUnlockSurface(ns);
  fn_.disableSurface(next);
  disable(next);
}

TEST_F(GfxResetTest, JobBeforeOutputTakesTheFullSettingsOnly) {
  DHPDEV pdev = enable(nullptr);
  ASSERT_NE(pdev, nullptr);
  PdevContext* c = ctx(pdev);
  HSURF surface = fn_.enableSurface(pdev);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_TRUE(fn_.startDoc(so, const_cast<LPWSTR>(u"Doc"), 4));
  c->settings[PDEV_DEVMODE_BYTES + 100] = 0x5A;
  DddRecord* oldPaper = c->physicalForm.paper;

  std::vector<BYTE> second = withFields(DMORIENT_LANDSCAPE, 9, 5);
  DHPDEV next = enable(reinterpret_cast<DEVMODEW*>(second.data()));
  ASSERT_NE(next, nullptr);
  PdevContext* n = ctx(next);
  ASSERT_TRUE(fn_.resetPdev(pdev, next));
  EXPECT_EQ(shortAt(n, DMO_COPIES), 5);  // the new public settings stay
  EXPECT_EQ(n->settings[PDEV_DEVMODE_BYTES + 100], 0x5A);
  EXPECT_NE(n->physicalForm.paper, oldPaper);  // each context keeps its own paper
  EXPECT_EQ(c->physicalForm.paper, oldPaper);
  EXPECT_EQ(n->entryFlags & (PDEV_RESET_IN_DOC | PDEV_DOC_STARTED), PDEV_RESET_IN_DOC | PDEV_DOC_STARTED);
  EngUnlockSurface(so);
  fn_.disableSurface(pdev);
  disable(pdev);
  disable(next);
}

TEST_F(GfxResetTest, CarriedTextStaysInsideItsField) {
  struct Case {
    const char* what;
    std::string text;  // bytes written into the old context's field
    bool terminated;
  } cases[] = {
      {"short text", "PrintUser", true},
      {"empty text", "", true},
      {"48 bytes and a terminator", std::string(48, 'b'), true},
      {"49 bytes without a terminator", std::string(49, 'c'), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DHPDEV pdev = enable(nullptr);
    DHPDEV next = enable(nullptr);
    ASSERT_NE(pdev, nullptr);
    ASSERT_NE(next, nullptr);
    PdevContext* c = ctx(pdev);
    PdevContext* n = ctx(next);
    memset(c->settings + DMO_CARRIED_TEXT - 1, 0x11, DMO_CARRIED_TEXT_BYTES + 2);
    memcpy(c->settings + DMO_CARRIED_TEXT, k.text.data(), k.text.size());
    if (k.terminated) c->settings[DMO_CARRIED_TEXT + k.text.size()] = 0;
    memset(n->settings + DMO_CARRIED_TEXT - 1, 0x77, DMO_CARRIED_TEXT_BYTES + 2);
    ASSERT_TRUE(fn_.resetPdev(pdev, next));
    const BYTE* field = n->settings + DMO_CARRIED_TEXT;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field), k.text.size()), k.text);
    const size_t copied = k.terminated ? k.text.size() + 1 : DMO_CARRIED_TEXT_BYTES;
    if (k.terminated) {
      EXPECT_EQ(field[k.text.size()], 0);
    }
    // Nothing behind the copied bytes, nor around the field, was written.
    for (size_t i = copied; i < DMO_CARRIED_TEXT_BYTES; ++i) EXPECT_EQ(field[i], 0x77) << i;
    EXPECT_EQ(field[-1], 0x77);
    EXPECT_EQ(field[DMO_CARRIED_TEXT_BYTES], 0x77);
    disable(pdev);
    disable(next);
  }
}
