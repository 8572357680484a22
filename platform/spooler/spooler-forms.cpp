// Forms: the built-in forms, numbered by the standard paper codes, and the
// user forms of the machine, kept in one sealed file under the spool folder.
//
// forms.dat: "PSF1", u32 count, per form the name (u32 UTF-16 length and
// units) and six u32: width, length, imageable left, top, right, bottom in
// micrometres; then a u32 FNV-1a checksum.
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "../core/store-files.h"
#include "platform/kernel.h"
#include "platform/machine.h"
#include "spooler-internal.h"
#include "spooler-record.h"

namespace {

// One row of the fixed table. It holds no imageable area: local_AllForms gives each built-in form
// its whole sheet.
struct BuiltinForm {
  const char16_t* name;
  LONG width;   // micrometres
  LONG length;  // micrometres
};

constexpr LONG Mm(LONG mm) { return mm * 1000; }
// Thousandths of an inch to micrometres (exact for every size below).
constexpr LONG In(LONG mils) { return mils * 254 / 10; }

// Row n - 1 is paper code n. Codes 48 and 49 are reserved by the paper-code
// numbering; their forms only hold the numbers in place.
constexpr std::array<BuiltinForm, PLAT_SPL_BUILTIN_FORMS> kBuiltin = {{
    {u"Letter", In(8500), In(11000)},
    {u"Letter Small", In(8500), In(11000)},
    {u"Tabloid", In(11000), In(17000)},
    {u"Ledger", In(17000), In(11000)},
    {u"Legal", In(8500), In(14000)},
    {u"Statement", In(5500), In(8500)},
    {u"Executive", In(7250), In(10500)},
    {u"A3", Mm(297), Mm(420)},
    {u"A4", Mm(210), Mm(297)},
    {u"A4 Small", Mm(210), Mm(297)},
    {u"A5", Mm(148), Mm(210)},
    {u"B4 (JIS)", Mm(257), Mm(364)},
    {u"B5 (JIS)", Mm(182), Mm(257)},
    {u"Folio", In(8500), In(13000)},
    {u"Quarto", Mm(215), Mm(275)},
    {u"10x14", In(10000), In(14000)},
    {u"11x17", In(11000), In(17000)},
    {u"Note", In(8500), In(11000)},
    {u"Envelope #9", In(3875), In(8875)},
    {u"Envelope #10", In(4125), In(9500)},
    {u"Envelope #11", In(4500), In(10375)},
    {u"Envelope #12", In(4750), In(11000)},
    {u"Envelope #14", In(5000), In(11500)},
    {u"C size sheet", In(17000), In(22000)},
    {u"D size sheet", In(22000), In(34000)},
    {u"E size sheet", In(34000), In(44000)},
    {u"Envelope DL", Mm(110), Mm(220)},
    {u"Envelope C5", Mm(162), Mm(229)},
    {u"Envelope C3", Mm(324), Mm(458)},
    {u"Envelope C4", Mm(229), Mm(324)},
    {u"Envelope C6", Mm(114), Mm(162)},
    {u"Envelope C65", Mm(114), Mm(229)},
    {u"Envelope B4", Mm(250), Mm(353)},
    {u"Envelope B5", Mm(176), Mm(250)},
    {u"Envelope B6", Mm(176), Mm(125)},
    {u"Envelope", Mm(110), Mm(230)},
    {u"Envelope Monarch", In(3875), In(7500)},
    {u"6 3/4 Envelope", In(3625), In(6500)},
    {u"US Std Fanfold", In(14875), In(11000)},
    {u"German Std Fanfold", In(8500), In(12000)},
    {u"German Legal Fanfold", In(8500), In(13000)},
    {u"B4 (ISO)", Mm(250), Mm(353)},
    {u"Japanese Postcard", Mm(100), Mm(148)},
    {u"9x11", In(9000), In(11000)},
    {u"10x11", In(10000), In(11000)},
    {u"15x11", In(15000), In(11000)},
    {u"Envelope Invite", Mm(220), Mm(220)},
    {u"Reserved48", Mm(1), Mm(1)},
    {u"Reserved49", Mm(1), Mm(1)},
    {u"Letter Extra", In(9500), In(12000)},
    {u"Legal Extra", In(9500), In(15000)},
    {u"Tabloid Extra", In(11690), In(18000)},
    {u"A4 Extra", In(9270), In(12690)},
    {u"Letter Transverse", In(8500), In(11000)},
    {u"A4 Transverse", Mm(210), Mm(297)},
    {u"Letter Extra Transverse", In(9500), In(12000)},
    {u"Super A", Mm(227), Mm(356)},
    {u"Super B", Mm(305), Mm(487)},
    {u"Letter Plus", In(8500), In(12690)},
    {u"A4 Plus", Mm(210), Mm(330)},
    {u"A5 Transverse", Mm(148), Mm(210)},
    {u"B5 (JIS) Transverse", Mm(182), Mm(257)},
    {u"A3 Extra", Mm(322), Mm(445)},
    {u"A5 Extra", Mm(174), Mm(235)},
    {u"B5 (ISO) Extra", Mm(201), Mm(276)},
    {u"A2", Mm(420), Mm(594)},
    {u"A3 Transverse", Mm(297), Mm(420)},
    {u"A3 Extra Transverse", Mm(322), Mm(445)},
    {u"Japanese Double Postcard", Mm(200), Mm(148)},
    {u"A6", Mm(105), Mm(148)},
    {u"Japanese Envelope Kaku #2", Mm(240), Mm(332)},
    {u"Japanese Envelope Kaku #3", Mm(216), Mm(277)},
    {u"Japanese Envelope Chou #3", Mm(120), Mm(235)},
    {u"Japanese Envelope Chou #4", Mm(90), Mm(205)},
    {u"Letter Rotated", In(11000), In(8500)},
    {u"A3 Rotated", Mm(420), Mm(297)},
    {u"A4 Rotated", Mm(297), Mm(210)},
    {u"A5 Rotated", Mm(210), Mm(148)},
    {u"B4 (JIS) Rotated", Mm(364), Mm(257)},
    {u"B5 (JIS) Rotated", Mm(257), Mm(182)},
    {u"Japanese Postcard Rotated", Mm(148), Mm(100)},
    {u"Double Japan Postcard Rotated", Mm(148), Mm(200)},
    {u"A6 Rotated", Mm(148), Mm(105)},
    {u"Japan Envelope Kaku #2 Rotated", Mm(332), Mm(240)},
    {u"Japan Envelope Kaku #3 Rotated", Mm(277), Mm(216)},
    {u"Japan Envelope Chou #3 Rotated", Mm(235), Mm(120)},
    {u"Japan Envelope Chou #4 Rotated", Mm(205), Mm(90)},
    {u"B6 (JIS)", Mm(128), Mm(182)},
    {u"B6 (JIS) Rotated", Mm(182), Mm(128)},
    {u"12x11", In(12000), In(11000)},
    {u"Japan Envelope You #4", Mm(105), Mm(235)},
    {u"Japan Envelope You #4 Rotated", Mm(235), Mm(105)},
    {u"PRC 16K", Mm(146), Mm(215)},
    {u"PRC 32K", Mm(97), Mm(151)},
    {u"PRC 32K(Big)", Mm(97), Mm(151)},
    {u"PRC Envelope #1", Mm(102), Mm(165)},
    {u"PRC Envelope #2", Mm(102), Mm(176)},
    {u"PRC Envelope #3", Mm(125), Mm(176)},
    {u"PRC Envelope #4", Mm(110), Mm(208)},
    {u"PRC Envelope #5", Mm(110), Mm(220)},
    {u"PRC Envelope #6", Mm(120), Mm(230)},
    {u"PRC Envelope #7", Mm(160), Mm(230)},
    {u"PRC Envelope #8", Mm(120), Mm(309)},
    {u"PRC Envelope #9", Mm(229), Mm(324)},
    {u"PRC Envelope #10", Mm(324), Mm(458)},
    {u"PRC 16K Rotated", Mm(215), Mm(146)},
    {u"PRC 32K Rotated", Mm(151), Mm(97)},
    {u"PRC 32K(Big) Rotated", Mm(151), Mm(97)},
    {u"PRC Envelope #1 Rotated", Mm(165), Mm(102)},
    {u"PRC Envelope #2 Rotated", Mm(176), Mm(102)},
    {u"PRC Envelope #3 Rotated", Mm(176), Mm(125)},
    {u"PRC Envelope #4 Rotated", Mm(208), Mm(110)},
    {u"PRC Envelope #5 Rotated", Mm(220), Mm(110)},
    {u"PRC Envelope #6 Rotated", Mm(230), Mm(120)},
    {u"PRC Envelope #7 Rotated", Mm(230), Mm(160)},
    {u"PRC Envelope #8 Rotated", Mm(309), Mm(120)},
    {u"PRC Envelope #9 Rotated", Mm(324), Mm(229)},
    {u"PRC Envelope #10 Rotated", Mm(458), Mm(324)},
}};

// Samples of the inch conversion (8500 * 254 / 10 = 215900) and of the row positions. A row
// inserted or removed ahead of A4 or B5 shifts the paper codes and fails the build here.
static_assert(In(8500) == 215900 && In(11000) == 279400);
static_assert(kBuiltin[DMPAPER_A4 - 1].width == 210000 && kBuiltin[DMPAPER_B5 - 1].length == 257000);

// In UTF-16 units without the terminator; AddFormW accepts 63 and refuses 64.
constexpr size_t kMaxFormName = 63;

// A form as enumerated, built-in or user. The file stores no flags, so a form read from it keeps
// the FORM_USER default, and local_AllForms sets FORM_BUILTIN for the table's rows.
struct Form {
  std::u16string name;
  DWORD flags = FORM_USER;
  PLAT_FORM_SIZE size{};
  PLAT_FORM_RECT area{};
};

constexpr char kMagic[4] = {'P', 'S', 'F', '1'};

std::string local_FormsFile() { return splint_SpoolFolder() + "/forms.dat"; }

// Reads the user forms from disk, bypassing the cache of local_AllForms. That cache passes a stamp
// to learn which state of the file was read; the calls that change forms pass none. An unreadable
// file or a failed seal gives an empty list.
std::vector<Form> local_LoadUserForms(storefile::Stamp* stamp = nullptr) {
  std::vector<std::byte> file;
  std::span<const std::byte> body;
  storefile::Stamp ignored;
  if (!storefile::ReadRegularStamped(local_FormsFile(), &file, size_t{1} << 30, stamp ? stamp : &ignored) ||
      !splint_Unseal(kMagic, file, &body))
    return {};
  SplReader in{body};
  uint32_t count = in.u32();
  std::vector<Form> forms;
  // The count comes from the file, so the loop also ends as soon as the reader runs into an error,
  // however large the count is.
  for (uint32_t i = 0; i < count && in.ok; ++i) {
    Form f;
    f.name = in.text();
    f.size.cx = static_cast<LONG>(in.u32());
    f.size.cy = static_cast<LONG>(in.u32());
    f.area.left = static_cast<LONG>(in.u32());
    f.area.top = static_cast<LONG>(in.u32());
    f.area.right = static_cast<LONG>(in.u32());
    f.area.bottom = static_cast<LONG>(in.u32());
    if (in.ok) forms.push_back(std::move(f));
  }
  // All or nothing: one broken entry discards the forms read before it as well.
  return in.ok ? forms : std::vector<Form>{};
}

// Rewrites the whole file from the list given. Callers hold SplWriteLock from their load up to
// this store, so a change made by another holder in between is not lost.
bool local_StoreUserForms(const std::vector<Form>& forms) {
  std::vector<std::byte> body;
  splint_PutU32(body, static_cast<uint32_t>(forms.size()));
  for (const Form& f : forms) {
    splint_PutText(body, f.name);
    // This order has to match the reads in local_LoadUserForms. The values pass through u32 and
    // are cast back to LONG there.
    for (LONG v : {f.size.cx, f.size.cy, f.area.left, f.area.top, f.area.right, f.area.bottom}) {
      splint_PutU32(body, static_cast<uint32_t>(v));
    }
  }
  return splint_WriteAtomic(local_FormsFile(), splint_Seal(kMagic, body));
}

// Every form in enumeration order: built-in ones first.
// The built-in forms and then the user forms, kept while the forms file's
// stamp is unchanged.
std::shared_ptr<const std::vector<Form>> local_AllForms() {
  // One list shared by the callers in this process. They get it as const and keep the shared_ptr
  // while they use pointers into it, since a changed file leads to a new list.
  static storefile::StampedCache<std::vector<Form>> cache;
  return cache.Get(local_FormsFile(), [](const std::string&, storefile::Stamp* stamp) {
    auto forms = std::make_shared<std::vector<Form>>();
    forms->reserve(kBuiltin.size());
    for (const BuiltinForm& b : kBuiltin) {
      // The imageable area is the full sheet: A4 gets 0, 0, 210000, 297000.
      forms->push_back(
          Form{b.name, FORM_BUILTIN, PLAT_FORM_SIZE{b.width, b.length}, PLAT_FORM_RECT{0, 0, b.width, b.length}});
    }
    // The stamp is filled by the same read that delivers the forms, so the cached list and its
    // stamp belong together. Without a forms file the list is just the built-in forms.
    for (Form& f : local_LoadUserForms(stamp)) forms->push_back(std::move(f));
    return std::shared_ptr<const std::vector<Form>>(std::move(forms));
  });
}

// The first match wins, which puts built-in forms ahead of user forms in the combined list. The
// result points into the vector and is valid only as long as that is.
const Form* local_Find(const std::vector<Form>& forms, const std::u16string& name) {
  for (const Form& f : forms) {
    if (splint_SameName(f.name, name)) return &f;
  }
  return nullptr;
}

// Writes records then names; the caller checked the size.
void local_Pack(const std::vector<const Form*>& forms, LPBYTE out) {
  // Names start right behind the last record: with three forms, at 3 * sizeof(FORM_INFO_1W).
  DWORD tail = static_cast<DWORD>(forms.size() * sizeof(FORM_INFO_1W));
  for (size_t i = 0; i < forms.size(); ++i) {
    FORM_INFO_1W info{};
    info.Flags = forms[i]->flags;
    info.pName = splint_PutString(out, tail, forms[i]->name);
    info.Size = forms[i]->size;
    info.ImageableArea = forms[i]->area;
    // The record is filled in a local and copied as bytes, because the caller's buffer is a plain
    // byte pointer that need not be aligned for the structure.
    memcpy(out + i * sizeof(FORM_INFO_1W), &info, sizeof info);
  }
}

// Must count what local_Pack writes, the records plus each name, because the callers compare their
// buffer with this sum and local_Pack checks nothing itself.
DWORD local_PackedSize(const std::vector<const Form*>& forms) {
  DWORD size = static_cast<DWORD>(forms.size() * sizeof(FORM_INFO_1W));
  for (const Form* f : forms) size += splint_StringBytes(f->name);
  return size;
}

bool local_CheckHandle(HANDLE printer) {
  if (splint_HandleObject(printer)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

// Looks only at the compiled table, so SetFormW and DeleteFormW can refuse a built-in name before
// they take the write lock or read the file.
bool local_IsBuiltin(const std::u16string& name) {
  for (const BuiltinForm& b : kBuiltin) {
    if (splint_SameName(b.name, name)) return true;
  }
  return false;
}

// The sheet must have a positive size and the area must lie within it, edges included. On a sheet
// 210000 wide, right = 210000 passes and 210001 fails. An area of zero width or height is
// accepted.
bool local_AreaFits(const FORM_INFO_1W& info) {
  const PLAT_FORM_RECT& a = info.ImageableArea;
  return info.Size.cx > 0 && info.Size.cy > 0 && a.left >= 0 && a.top >= 0 && a.right <= info.Size.cx &&
         a.bottom <= info.Size.cy && a.left <= a.right && a.top <= a.bottom;
}

// The SetFormW calls of this process, for tests that follow what a dialog
// asked of the spooler.
std::mutex g_setLock;
// Guarded by g_setLock. Grows by one entry per noted call until local_ClearSets empties it.
std::vector<PLAT_SPL_FORMSET> g_sets;

void local_ClearSets() {
  std::lock_guard<std::mutex> guard(g_setLock);
  g_sets.clear();
}

// Records one call with its outcome, failed ones included. Without a form the size and area stay
// zero.
void local_NoteSet(LPCWSTR name, DWORD level, const FORM_INFO_1W* info, BOOL result) {
  PLAT_SPL_FORMSET set{};
  const size_t room = sizeof set.name / sizeof set.name[0] - 1;
  // A longer name is cut to the room, which leaves the last unit as the zero terminator; a null
  // name is noted as empty.
  for (size_t i = 0; name && i < room && name[i]; ++i) set.name[i] = name[i];
  set.level = level;
  if (info) {
    set.size = info->Size;
    set.area = info->ImageableArea;
  }
  set.result = result;
  // Taken before the hook and the lock below, so that neither can replace the error local_SetForm
  // left.
  set.error = result ? 0 : GetLastError();
  // Registered before g_setLock is taken: local_ClearSets locks the same mutex, which is not
  // recursive.
  plat_AddResetHook(local_ClearSets);
  std::lock_guard<std::mutex> guard(g_setLock);
  g_sets.push_back(set);
}

// The order of the checks decides which error a call with several mistakes reports: level, access,
// name, missing form, built-in name, then size. Nothing is read or written until all of them pass.
BOOL local_SetForm(HANDLE printer, LPWSTR formName, DWORD level, const FORM_INFO_1W* info) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The handle is used without a null test because SetFormW has already put it through
  // local_CheckHandle.
  if (!(splint_HandleObject(printer)->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!formName || !*formName) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string name = formName;
  if (local_IsBuiltin(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!local_AreaFits(*info)) {
    SetLastError(ERROR_INVALID_FORM_SIZE);
    return FALSE;
  }
  // Held over load, change and store, since the file is replaced as a whole and two overlapping
  // changes would otherwise drop one.
  SplWriteLock lock;
  std::vector<Form> user = local_LoadUserForms();
  for (Form& f : user) {
    // Only size and area are replaced. The stored name keeps its spelling, and the name inside the
    // caller's record is ignored.
    if (!splint_SameName(f.name, name)) continue;
    f.size = info->Size;
    f.area = info->ImageableArea;
    if (!local_StoreUserForms(user)) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    return TRUE;
  }
  // An unknown name is an error; this call never adds a form.
  SetLastError(ERROR_INVALID_FORM_NAME);
  return FALSE;
}

}  // namespace

// Callers usually call twice, first without a buffer to learn the size through
// ERROR_INSUFFICIENT_BUFFER. A form added in between can make the second call fall short too, with
// the new size in needed.
PLATAPI BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD bufferSize, LPDWORD needed, LPDWORD returned) {
  if (!local_CheckHandle(printer)) return FALSE;
  if (!splint_EnumStart(needed, returned)) return FALSE;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::shared_ptr<const std::vector<Form>> all = local_AllForms();
  std::vector<const Form*> list;
  // Pointers into the cached list, so no form is copied; all keeps them valid until packing is
  // done.
  for (const Form& f : *all) list.push_back(&f);
  *needed = local_PackedSize(list);
  if (!forms || bufferSize < *needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  local_Pack(list, forms);
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

PLATAPI BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form, DWORD bufferSize, LPDWORD needed) {
  if (!local_CheckHandle(printer)) return FALSE;
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::shared_ptr<const std::vector<Form>> all = local_AllForms();
  // A null name takes the same path as an unknown one and ends in ERROR_INVALID_FORM_NAME.
  const Form* f = formName ? local_Find(*all, formName) : nullptr;
  if (!f) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  // A list of one, so that sizing and packing are shared with EnumFormsW.
  std::vector<const Form*> list{f};
  *needed = local_PackedSize(list);
  if (!form || bufferSize < *needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  local_Pack(list, form);
  return TRUE;
}

PLATAPI BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form) {
  if (!local_CheckHandle(printer)) return FALSE;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!form) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Copied out first, since form is a byte pointer with no promised alignment. The name is still
  // the caller's text.
  FORM_INFO_1W info;
  memcpy(&info, form, sizeof info);
  // Counts the units up to the terminator; a null name counts as empty and is refused with it.
  size_t length = info.pName ? std::u16string_view(info.pName).size() : 0;
  if (length == 0 || length > kMaxFormName) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  if (!local_AreaFits(info)) {
    SetLastError(ERROR_INVALID_FORM_SIZE);
    return FALSE;
  }
  // Comes after the argument checks and before the lock, so a forced failure leaves the file
  // untouched.
  if (splrec_ShouldFail(PLAT_SPL_CALL_ADDFORM)) return FALSE;
  // Taken before the search for duplicates; otherwise two callers could both find the name free
  // and both add it.
  SplWriteLock lock;
  std::shared_ptr<const std::vector<Form>> all = local_AllForms();
  if (local_Find(*all, info.pName)) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  // Loaded separately from the combined list above, because only user forms may go into the file.
  std::vector<Form> user = local_LoadUserForms();
  // Appended, so the new form is enumerated last. It is always a user form, whatever Flags the
  // caller set.
  user.push_back(Form{info.pName, FORM_USER, info.Size, info.ImageableArea});
  if (!local_StoreUserForms(user)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL DeleteFormW(HANDLE printer, LPWSTR formName) {
  if (!local_CheckHandle(printer)) return FALSE;
  if (!formName) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  const std::u16string name = formName;
  // A built-in name gives ERROR_INVALID_PARAMETER, which sets it apart from the
  // ERROR_INVALID_FORM_NAME of an unknown one.
  if (local_IsBuiltin(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SplWriteLock lock;
  std::vector<Form> user = local_LoadUserForms();
  for (size_t i = 0; i < user.size(); ++i) {
    if (splint_SameName(user[i].name, name)) {
      // Returning right after the erase keeps the index valid. One removal is enough, as AddFormW
      // refuses a name that is already taken.
      user.erase(user.begin() + static_cast<std::ptrdiff_t>(i));
      if (!local_StoreUserForms(user)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
      }
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_FORM_NAME);
  return FALSE;
}

// Wraps local_SetForm so that each of its outcomes is noted. A call with a bad handle returns
// earlier and leaves no entry.
PLATAPI BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form) {
  if (!local_CheckHandle(printer)) return FALSE;
  FORM_INFO_1W info{};
  if (form) memcpy(&info, form, sizeof info);
  BOOL result = local_SetForm(printer, formName, level, form ? &info : nullptr);
  local_NoteSet(formName, level, form ? &info : nullptr, result);
  return result;
}

// Copies the oldest entries that fit and returns the total, not the number copied: with 5 noted
// and room for 2, it fills 2 and returns 5. A null out just asks for the count.
PLATAPI DWORD plat_SpoolerGetFormSets(PLAT_SPL_FORMSET* out, DWORD capacity) {
  std::lock_guard<std::mutex> guard(g_setLock);
  for (DWORD i = 0; out && i < capacity && i < g_sets.size(); ++i) out[i] = g_sets[i];
  return static_cast<DWORD>(g_sets.size());
}

PLATAPI void plat_SpoolerClearFormSets(void) { local_ClearSets(); }
