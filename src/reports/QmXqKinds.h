#pragma once
// The two expiry lists as data: the batches already expired (expiry today or
// earlier) and those expiring from today up to today plus a number of days.
// Both show the stock list's columns without the make-up and differ only in
// their condition, texts and ids; TFrmQmXqList reads a row.
#include "QmListFrame.h"
#include "QmTjKinds.h"   // QmTjWhere

enum class QmXqId {
    Sx,   // expired
    Jx,   // expiring within the near-expiry days
};

struct QmXqKind
{
    QmXqId id;
    const char *objectName;
    const char *title;        // title panel, report alias
    const char *reportId;
    const char *helpId;
    const char *layoutFile;
};

const QmXqKind &QmXqKindOf(QmXqId id);

// The caption of both windows.
inline const QString QmXqCaption = QStringLiteral("近销期药品催销表");

// The frame of a kind's window.
QmListFrameSpec QmXqFrameSpec(const QmXqKind &kind);
// The kind's statement with its dates bound, compared as text, both bounds
// inclusive: an empty expiry text counts as expired, a missing one as neither.
// days is the near-expiry window (unused by the expired list).
QmTjWhere QmXqStatement(const QmXqKind &kind, int days);
