// Tray choice of the page set-up, the duplex check of a tray and its media,
// and the feed direction of a paper in a tray.
#include "common/session.h"
#include "doc.h"

namespace {

constexpr DDMID kInputTrayKey = 0x8002;
constexpr DDMID kOutputTrayKey = 0x8003;
constexpr SHORT kFormSource = 15;

LONG local_Option(PdevContext* context, DriverDevmode* devmode, DDMID id) {
  return static_cast<LONG>(doc_ReadOption(devmode, context->printerData, id));
}

// Refused only by a tray record whose duplex byte is 0; a failed lookup,
// another record or an older database allow.
bool local_DuplexRefused(PdevContext* context, DDMID key, LONG value) {
  DddRecord* record = doc_LookupKeyRecord(context->mainFile, context->linkedFile, key, value);
  if (!record) return false;
  BYTE duplex = 1;
  bool refused = ddd_GetTrayDuplexByte(record, &duplex) == DDD_OK && duplex == 0;
  ddd_FreeRecord(&record, -1);
  return refused;
}

}  // namespace

// doc_LookupKeyRecord: the record of a value under a key; an option leads
// on to the record that it refers to. Null when not found (free it with
// ddd_FreeRecord).
DddRecord* doc_LookupKeyRecord(DddFile* main, DddFile* linked, DDMID key, LONG value) {
  if (!main || !main->open) return nullptr;
  DdmValue holder{};
  holder.u32 = static_cast<DWORD>(value);
  DddRecord* record = nullptr;
  int type = 0;
  WCHAR* name = nullptr;
  int s = ddd_GetItemRecord(DDD_PARSE_SHORT, main, linked, key, &holder, &record, &type, &name);
  ddd_FreeMemory(name);
  if (s != DDD_OK || !record) return nullptr;
  if (record->type == 13 || record->type == 14) {
    DddRecord* target = nullptr;
    int targetType = 0;
    s = ddd_GetSubRecord(DDD_PARSE_SHORT, main, linked, record, &target, &targetType);
    ddd_FreeRecord(&record, -1);
    if (s != DDD_OK) {
      ddd_FreeRecord(&target, -1);
      return nullptr;
    }
    return target;
  }
  return record;
}

// doc_CanDuplexFrom: whether the tray and the job's media may be printed on
// both sides. 1 or 0; a null context or paper block gives 0.
int doc_CanDuplexFrom(PdevContext* context, const PaperBlock* paper, SHORT tray) {
  if (!context || !paper) return 0;
  DriverDevmode* devmode = pdev_Devmode(context);
  if (tray == 7) {
    if (paper->flag == 0) return 0;
  } else if (tray != 0 && local_DuplexRefused(context, kInputTrayKey, tray)) {
    return 0;
  }
  if (tray == 4) {
    if (paper->flag == 0) return 0;
    if (local_DuplexRefused(context, 388, local_Option(context, devmode, 388))) return 0;
  }
  const LONG media = local_Option(context, devmode, 266);
  if (media != 0 && local_DuplexRefused(context, kOutputTrayKey, media)) return 0;
  return 1;
}

// doc_SelectTray: the tray of the current side into *tray, adjusting the
// banner mode and the first-side tray of the job settings. 0, or -1 for a
// missing argument.
int doc_SelectTray(PdevContext* context, DriverDevmode* devmode, SHORT* tray) {
  if (!context || !devmode || !tray) return -1;
  JobSettings& job = context->job;
  DWORD bit4 = 0;
  doc_TestFeature(context, 0x10, &bit4);
  SHORT chosen = 0;
  if (bit4) {
    chosen = static_cast<SHORT>(local_Option(context, devmode, 13));
    if (chosen == kFormSource) {
      chosen = static_cast<SHORT>(local_Option(context, devmode, 265));
    } else if (job.bannerMode == 1) {
      job.bannerMode = 0;
    }
  } else {
    chosen = static_cast<SHORT>(local_Option(context, devmode, 265));
    if (chosen == 258) {
      chosen = static_cast<SHORT>(local_Option(context, devmode, 13));
      if (job.bannerMode == 1) job.bannerMode = 0;
    }
  }
  // Printers without tray 7 feed its paper from tray 4; every side of the
  // job takes the same tray.
  if (chosen == 7 && static_cast<BYTE>(local_Option(context, devmode, 4360)) == 0) chosen = 4;

  const WORD side = context->pageState.sideIndex;
  if (side == 0) {
    job.firstSideTray = chosen;
    if (job.bannerMode == 1 && !doc_CanDuplexFrom(context, &context->page.outputPaper, job.bannerTray)) {
      job.separateCover = 1;
    }
  }

  bool bannerTaken = false;
  if (job.booklet) {
    chosen = job.firstSideTray;
  } else {
    if (job.pagesPerSheet > 1) chosen = job.firstSideTray;
    if (job.bannerMode == 1) {
      if (job.sidesPerSheet != 2) {
        bannerTaken = side == 0;
      } else {
        bannerTaken = side == 0 || (side == 1 && !job.separateCover);
      }
    }
  }
  if (bannerTaken) {
    chosen = job.bannerTray;
  } else if (job.bannerMode == 1) {
    job.bannerMode = 0;
  }
  *tray = chosen;
  return 0;
}

// doc_LookupTrayPaperCode: the feed code (0 to 3) that the settings database
// keeps for a paper in a tray; 0 when the tray, the session or the paper is
// missing or not found.
int doc_LookupTrayPaperCode(SHORT tray, DdmSession* session, SHORT paperCode) {
  if (!session || tray == 0 || paperCode == 0) return 0;
  DddRecord* record = doc_LookupKeyRecord(&session->main, &session->linked, kInputTrayKey, tray);
  if (!record) return 0;
  int code = 0;
  WORD entry = 0;
  // The entries count from 1.
  for (DWORD i = 1; ddd_GetTrayPaperEntry(record, i, &entry) == DDD_OK; ++i) {
    if (entry != static_cast<WORD>(paperCode)) continue;
    WORD feed = 0;
    if (ddd_GetTrayPaperFeed(record, i, &feed) == DDD_OK && feed <= 3) code = feed;
    break;
  }
  ddd_FreeRecord(&record, -1);
  return code;
}

// doc_PrinterSession: see the header.
DdmSession* doc_PrinterSession(PdevContext* context) {
  if (!context) return nullptr;
  if (context->feedSession && context->feedPrinter != context->printer) {
    ddm_CloseSession(context->feedSession);
    context->feedSession = nullptr;
  }
  if (!context->feedSession) {
    context->feedSession = ddm_OpenSession(context->printer);
    context->feedPrinter = context->feedSession ? context->printer : nullptr;
  }
  return context->feedSession;
}

// doc_GetFeedTurned: 1 when the paper goes through the page set-up's tray
// turned, else 0; -1 when the printer's session cannot be opened (or for a
// null context). The session is the context's kept one.
int doc_GetFeedTurned(PdevContext* context) {
  if (!context) return -1;
  DdmSession* session = doc_PrinterSession(context);
  if (!session) return -1;
  DriverDevmode* devmode = pdev_Devmode(context);
  int turned = 0;
  const SHORT tray = context->page.tray;
  if (tray != 4) {
    turned = local_Option(context, devmode, 1350) != 0 ? 1 : 0;
  } else {
    SHORT paper = context->page.outputPaper.paperCode;
    if (paper == 267) paper = context->page.formPaper.paperCode;
    switch (doc_LookupTrayPaperCode(tray, session, paper)) {
      case 0:
      case 3: turned = static_cast<BYTE>(local_Option(context, devmode, 438)) != 1 ? 1 : 0; break;
      case 2: turned = 1; break;
      default: turned = 0; break;
    }
  }
  return turned;
}
