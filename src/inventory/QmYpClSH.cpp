/*
 * Opens the stock split's audit list, and opens the split line editor in "Qry" on the current
 * line's bill when a line is double clicked.
 */
#include "QmYpClSH.h"

#include "QmDataSet.h"
#include "QmLineEd.h"

void ShowYpClSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmYpClSH>(Mode);
}

void TFrmQmYpClSH::LineDoubleClick()
{
    // A closed or empty line query has no current row, so the click does nothing.
    if (!QryCgrkdMx->Active() || QryCgrkdMx->IsEmpty())
        return;
    const QString billNo = QryCgrkdMx->FieldByName(QStringLiteral("DjID"))->AsString();
    CreateLineEditor(KindId, this)->EditLine(QStringLiteral("Qry"), QryCgrkdMx, QryCgrkdMx->RecordCount(), billNo, nullptr);
}
