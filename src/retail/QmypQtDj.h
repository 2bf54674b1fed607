#pragma once
// The shortage register's product browser "缺药登记": the catalogue browser
// over every product, set up without editing or printing, with one action of
// its own that registers a shortage of the current product.
#include "QmYpjk.h"

// Opens the browser maximised and returns when it has closed.
void ShowYpQtdj();

class TFrmQmypQtDj : public TFrmQmypjk
{
    Q_OBJECT
public:
    explicit TFrmQmypQtDj(QWidget *parent = nullptr);

    static const TQmCatalogueSetup &Setup();

    QAction *ActYpQyDj;   // "缺药登记(&Y)"

    // The quantity dialog for the current product; nothing on an empty list.
    void ActYpQyDjExecute();
};
