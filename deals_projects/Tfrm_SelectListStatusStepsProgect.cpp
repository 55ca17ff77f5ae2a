/*
 * Sets up the list of project step statuses on the shared final-status window. ListShape()
 * supplies the table, captions and columns, and FinalRules() the texts and switches for the final
 * mark; both go to the base constructor. The behaviour itself lives in the base class.
 */
#include "Tfrm_SelectListStatusStepsProgect.h"
#include "ui_Tfrm_SelectListStatusStepsProgect.h"

Tfrm_SelectListStatusStepsProgect* frm_SelectListStatusStepsProgect = nullptr;

// Static, like FinalRules(), because both are called for the base constructor's arguments, before
// this object's own members exist.
TReferenceListShape Tfrm_SelectListStatusStepsProgect::ListShape()
{
    TReferenceListShape s = StatusShape(
        QStringLiteral("Список статусов этапов заказов"), QStringLiteral("LIST_PRIZNAK_STEP_PROGECT"),
        QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT"), QStringLiteral("PRIZNAK_STEP_PROGECT"), 255,
        QStringLiteral("color_status"), 100, QStringLiteral("<Нет статусов в списке>"));
    // a double click closes the list; nothing is handed back
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    return s;
}

TFinalStatusRules Tfrm_SelectListStatusStepsProgect::FinalRules()
{
    TFinalStatusRules r;
    r.TickQuestion = QStringLiteral(
        "Установка данной отметки означает: статус является показателем того что этап "
        "[Выполнен]. Установить данную отметку?");
    r.ReopenAfterTick = true;
    r.NoFinalAfterPost = NoProjectFinalText;
    r.NoFinalOnClose = NoProjectFinalText;
    return r;
}

Tfrm_SelectListStatusStepsProgect::Tfrm_SelectListStatusStepsProgect(QWidget* Owner)
    : TFinalStatusListWindow(ListShape(), FinalRules(), Owner),
      ui(std::make_unique<Ui::Tfrm_SelectListStatusStepsProgect>())
{
    // The widgets must exist before BindControls() and BindFinalMark() can attach to them.
    ui->setupUi(this);
    BindControls();
    BindFinalMark();
}

Tfrm_SelectListStatusStepsProgect::~Tfrm_SelectListStatusStepsProgect()
{
    if (frm_SelectListStatusStepsProgect == this)
        frm_SelectListStatusStepsProgect = nullptr;
}
