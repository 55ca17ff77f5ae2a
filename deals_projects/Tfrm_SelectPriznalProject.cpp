/*
 * Sets up the list of project statuses on the shared final-status window. The constructor passes
 * the list description and the final-mark rules to the base class, then builds the form and binds
 * its controls. No handler is overridden here.
 */
#include "Tfrm_SelectPriznalProject.h"
#include "ui_Tfrm_SelectPriznalProject.h"

Tfrm_SelectPriznalProject* frm_SelectPriznalProject = nullptr;

TReferenceListShape Tfrm_SelectPriznalProject::ListShape()
{
    TReferenceListShape s = StatusShape(
        QStringLiteral("Список признаков заказов"), QStringLiteral("LIST_SPR_PRIZNAK_PROJECT"),
        QStringLiteral("ID_PRIZNAK_PROJECT"), QStringLiteral("PRIZNAK_PROJECT"), 255,
        QStringLiteral("color_status"), 100, QStringLiteral("<Нет статусов в списке>"));
    return s;
}

TFinalStatusRules Tfrm_SelectPriznalProject::FinalRules()
{
    TFinalStatusRules r;
    r.TickQuestion = QStringLiteral(
        "Установка данной отметки означает: статус является показателем того что проект "
        "[Выполнен]. Установить данную отметку? ");
    // Unlike the step and document status lists, this one turns ReopenAfterTick off.
    r.ReopenAfterTick = false;
    r.NoFinalAfterPost = NoProjectFinalText;
    r.NoFinalOnClose = NoProjectFinalText;
    return r;
}

Tfrm_SelectPriznalProject::Tfrm_SelectPriznalProject(QWidget* Owner)
    : TFinalStatusListWindow(ListShape(), FinalRules(), Owner),
      ui(std::make_unique<Ui::Tfrm_SelectPriznalProject>())
{
    // setupUi() comes first, since the two binding calls work on the widgets it creates.
    ui->setupUi(this);
    BindControls();
    BindFinalMark();
}

Tfrm_SelectPriznalProject::~Tfrm_SelectPriznalProject()
{
    if (frm_SelectPriznalProject == this)
        frm_SelectPriznalProject = nullptr;
}
