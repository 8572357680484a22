// What the recording devconfig of the tests answers for a device of three
// trays and its options (its control script, a line a value): tray 1 is
// A4 portrait with stationery, tray 2 is 120 x 200 mm with the second user
// media, tray 7 matches no driver tray.
#pragma once

constexpr const char* kTestDeviceAnswers =
    "text _VTZADC_NetworkAddress 0 10.231.0.2\n"
    "text _VTZADC_CommunityName 0 public\n"
    "bool DuplexModule 0 1\n"
    "int InputTrayType 2 3\n"
    "uint MemorySizeInMByte 0 512\n"
    "text SysName 0 office-printer\n"
    "text PrinterRomVersion 0 V1.20\n"
    "int FirmwareMajor 0 1\n"
    "int FirmwareMinor 0 2\n"
    "int FirmwarePatch 0 7\n"
    "int FinisherType 0 20\n"
    "int NumberOfInputTray 0 3\n"
    "int InputTrayIndex 0 1\n"
    "int InputTrayMediaDirection 0 1\n"
    "int InputTrayMediaDimFeedDirChosen 0 297000\n"
    "int InputTrayMediaDimXFeedDirChosen 0 210000\n"
    "text InputTrayMediaType 0 stationery\n"
    "int InputTrayIndex 1 2\n"
    "int InputTrayMediaDirection 1 2\n"
    "int InputTrayMediaDimFeedDirChosen 1 200000\n"
    "int InputTrayMediaDimXFeedDirChosen 1 120000\n"
    "text InputTrayMediaType 1 customPaper2(Thin Card)\n"
    "int InputTrayIndex 2 7\n"
    "int InputTrayMediaDirection 2 1\n"
    "int InputTrayMediaDimFeedDirChosen 2 100\n"
    "int InputTrayMediaDimXFeedDirChosen 2 100\n"
    "text InputTrayMediaType 2 labels\n";
