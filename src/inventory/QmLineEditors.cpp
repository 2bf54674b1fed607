// The named line editors, found by their kind.
#include "QmCgrkEd.h"
#include "QmCzdEd.h"
#include "QmYpbsEd.h"
#include "QmYpPdEd.h"
#include "QmYpDjEd.h"
#include "QmYpClEd.h"

namespace {
template <class... Editors>
TFrmQmLineEd *createOf(QmBillKindId kind, QWidget *owner)
{
    TFrmQmLineEd *made = nullptr;
    ((made = !made && Editors::Kind == kind ? TFrmQmModal::Create<Editors>(owner) : made), ...);
    return made;
}
} // namespace

TFrmQmLineEd *CreateLineEditor(QmBillKindId kind, QWidget *owner)
{
    return createOf<TFrmqmCgrkEd, TFrmqmCzdEd, TFrmqmYpbsEd, TFrmqmYpPdEd, TFrmqmYpDjEd, TFrmqmYpClEd>(kind, owner);
}
