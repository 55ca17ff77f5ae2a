/*
 * Puts a question to the user and leaves the reply in two places, Answer and the modal result,
 * which the two button handlers set together. The opener sets the text before showing the window.
 */
#include "Tfrm_SetQuery.h"
#include "ui_Tfrm_SetQuery.h"
#include <QGuiApplication>
#include <QScreen>

Tfrm_SetQuery* frm_SetQuery = nullptr;

Tfrm_SetQuery::Tfrm_SetQuery(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetQuery>())
{
    ui->setupUi(this);
    // no caption text, only the close box
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sized before centring, because rect() below must already have the final size.
    setFixedSize(387, 191);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_SetQuery::cxButton1Click);
    connect(ui->cxButton2, &QPushButton::clicked, this, &Tfrm_SetQuery::cxButton2Click);
    ui->cxButton2->setFocus();
}

Tfrm_SetQuery::~Tfrm_SetQuery()
{
    // the global names only a window that exists
    if (frm_SetQuery == this)
        frm_SetQuery = nullptr;
}

void Tfrm_SetQuery::Memo1Text(const QString& text) { ui->Memo1->setPlainText(text); }

void Tfrm_SetQuery::cxButton1Click()
{
    // The close box and Escape reach neither handler, so Answer then keeps its value, false in a
    // new window.
    Answer = true;
    accept();
}

void Tfrm_SetQuery::cxButton2Click()
{
    Answer = false;
    reject();
}
