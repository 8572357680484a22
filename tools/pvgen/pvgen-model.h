// pvg_ModelPictureRecords: the sample model's printer pictures as the
// settings-database source records (base picture and picture layers) that
// models/sample/ORIMC5.dddsrc holds.
#pragma once

#include <string>

std::string pvg_ModelPictureRecords();

// pvg_ModelIconRecords: the favourite row icons of the sample model (the
// preset's and the user's) as the icon records ORIMC5.dddsrc holds, drawn
// kPvgModelIconSide pixels square for the rows of the favourites lists.
std::string pvg_ModelIconRecords();
