// What the favourites' export file's writer and reader share: its section
// names, the value types it tells apart, the groups it takes settings from
// and the settings it never carries.
#pragma once

#include <string>
#include <vector>

#include "common/values.h"
#include "fav.h"

constexpr const WCHAR* FAV_FILE_HEADER = u"Header";
constexpr const WCHAR* FAV_FILE_COMMENT = u"Sel Comment";
constexpr const WCHAR* FAV_FILE_MARGINS = u"Paper Margin";
constexpr WORD FAV_TEXT_TYPE = 6;
constexpr WORD FAV_FONT_TYPE = 9;
// The settings database's item groups; those of kind 2 are not taken.
constexpr int FAV_GROUPS = 12;
constexpr WORD FAV_SHARED_GROUP_KIND = 2;

// fav_NeverCarried: the settings a favourite file neither holds nor gives:
// the device name, the job's own values and the chosen favourite, the
// files the driver writes, opens or deletes by name, and the codes and
// passwords of secure jobs.
bool fav_NeverCarried(DDMID id);
// fav_DecimalText: the number as decimal text.
std::u16string fav_DecimalText(long long value);
// fav_ReadSetting: a setting's value into a cleared holder; false when it
// cannot be read.
bool fav_ReadSetting(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                     DdmValue* holder);
// fav_ReadList: the names of a NUL-separated list the profile functions
// gave (got characters of buffer); false when it filled the buffer and was
// cut.
bool fav_ReadList(DWORD got, const std::vector<WCHAR>& buffer, std::vector<std::u16string>* names);
