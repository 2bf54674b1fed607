// The Show functions of the ten totals windows.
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
template <class T>
void showTj()
{
    T *form = TFrmQmModal::Create<T>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}
} // namespace

void ShowCgrktjJx()
{
    showTj<TFrmQmCgrktjJx>();
}

void ShowCgrktjSplb()
{
    showTj<TFrmQmCgrktjSplb>();
}

void ShowCgrktjJsfs()
{
    showTj<TFrmQmCgrktjJsfs>();
}

void ShowCgrktjXsy()
{
    showTj<TFrmQmCgrktjXsy>();
}

void ShowLsCktjDjrq()
{
    showTj<TFrmQmLsCktjDjrq>();
}

void ShowLsCktjJx()
{
    showTj<TFrmQmLsCktjJx>();
}

void ShowLsCktjSplb()
{
    showTj<TFrmQmLsCktjSplb>();
}

void ShowLsCktjKhxz()
{
    showTj<TFrmQmLsCktkhxz>();
}

void ShowLsCktjJsfs()
{
    showTj<TFrmQmLsCktjJsfs>();
}

void ShowLsCktjXsy()
{
    showTj<TFrmQmLsCktjXsy>();
}
