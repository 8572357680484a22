// pvg_ModelPictureRecords: the sample model's printer pictures as the
// settings-database source records (base picture and picture layers) that
// models/sample/ORIMC5.dddsrc holds.
#pragma once

#include <string>

std::string pvg_ModelPictureRecords();
