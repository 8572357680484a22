// The settings every paper-related page watches as a whole: one list that
// a record without a window carries on each of those pages.
#include "page-entries.h"

const DWORD PaperPageLevelIds[UI_PAGE_LEVEL_ID_COUNT] = {
    8,   262, 294, 7,    18,  16,   270,  1313, 295,  264,  321,  296,  1285, 297,  322,  446,  320,  341,  342,  343,
    327, 328, 437, 441, 5154, 445, 1328, 332,  458,  339,  1330, 448,  449,  450,  1296, 1297, 1298, 1299, 1300, 1301};
