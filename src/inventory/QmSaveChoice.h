#pragma once
// The results of the save dialog (TFrmQmSave), as the bills act on them,
// without the dialog itself.

inline constexpr int SaveAndPrint = 4;     // B0 "保存并打印"
inline constexpr int SaveNoPrint = 7;      // B1 "保存不打印"
inline constexpr int SaveAndPreview = 1;   // B2 "保存并预览"
inline constexpr int SaveBack = 2;         // B3 "返回并继续": nothing is saved
