#pragma once
// Printing one stored bill through the print host: its master row and its
// lines under the kind's report aliases, with a template of the kind's report.
#include "QmBillKinds.h"

#include <QString>

// Hands bill billNo to the grid report, hides the loading panel and previews
// or prints it with the template file (a name inside XmlPath). linesSql (the
// number bound to its "?") replaces the plain rows of the line table.
void PrintBill(const QmBillKind &kind, const QString &billNo, const QString &file, bool preview,
               const QString &linesSql = {});
// The output of a bill just saved: PrintBill, and where printing or the
// preview fails (no default printer, a job the printing system refuses, a
// damaged template), one error-log line under
// module and the warning that the bill is saved but was not printed (or
// previewed), with the reason; the failure goes no further, so nothing hides
// that the save succeeded.
void PrintSavedBill(const QString &module, const QmBillKind &kind, const QString &billNo, const QString &file,
                    bool preview, const QString &linesSql = {});
// The warning of PrintSavedBill.
QString SavedNotPrintedText(bool preview, const QString &reason);
// A reprint: the loading panel while the default template is looked up and
// the bill handed over, then the preview; without a default template the
// information box and nothing else.
void ReprintBill(const QmBillKind &kind, const QString &billNo, const QString &linesSql = {});
