// The Show functions of the ten totals windows, the two rankings and the two
// bill query lists.
#include "QmCgrkCx_b.h"
#include "QmLSCkCx_b.h"
#include "QmCgrktj.h"
#include "QmLsCktj.h"
#include "QmCgrktjJx.h"
#include "QmCgrktjSplb.h"
#include "QmCgrktjJsfs.h"
#include "QmCgrktjXsy.h"
#include "QmLsCktjDjrq.h"
#include "QmLsCktjJx.h"
#include "QmLsCktjSplb.h"
#include "QmLsCktkhxz.h"
#include "QmLsCktjJsfs.h"
#include "QmLsCktjXsy.h"

#include "QmDefine.h"

namespace {
// Creates the window, ORs the maximised flag onto its current state when cnFormMax is set, and
// keeps the other state bits. The window is shown through ShowAndFree.
template <class T>
void showWindow()
{
    T *form = TFrmQmModal::Create<T>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}
} // namespace

void ShowCgrktjJx()
{
    showWindow<TFrmQmCgrktjJx>();
}

void ShowCgrktjSplb()
{
    showWindow<TFrmQmCgrktjSplb>();
}

void ShowCgrktjJsfs()
{
    showWindow<TFrmQmCgrktjJsfs>();
}

void ShowCgrktjXsy()
{
    showWindow<TFrmQmCgrktjXsy>();
}

void ShowLsCktjDjrq()
{
    showWindow<TFrmQmLsCktjDjrq>();
}

void ShowLsCktjJx()
{
    showWindow<TFrmQmLsCktjJx>();
}

void ShowLsCktjSplb()
{
    showWindow<TFrmQmLsCktjSplb>();
}

void ShowLsCktjKhxz()
{
    showWindow<TFrmQmLsCktkhxz>();
}

void ShowLsCktjJsfs()
{
    showWindow<TFrmQmLsCktjJsfs>();
}

void ShowLsCktjXsy()
{
    showWindow<TFrmQmLsCktjXsy>();
}

void ShowCgrktj()
{
    showWindow<TFrmQmCgrktj>();
}

void ShowLsCktj()
{
    showWindow<TFrmQmLsCktj>();
}

// The two bill query lists open along the same path as the statistics windows.
void ShowCgrkCx()
{
    showWindow<TFrmQmcgrkCx_b>();
}

void ShowLsCkCx()
{
    showWindow<TFrmQmLSCkCx_b>();
}
