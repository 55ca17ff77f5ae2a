#include "Tfrm_SelectListStatusStepsProgect.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_SelectListStatusStepsProgect.h"

Tfrm_SelectListStatusStepsProgect* frm_SelectListStatusStepsProgect = nullptr;

TReferenceListShape Tfrm_SelectListStatusStepsProgect::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список статусов этапов заказов");
    s.SelectSql = QStringLiteral("select * from LIST_PRIZNAK_STEP_PROGECT");
    s.UpdateTable = QStringLiteral("LIST_PRIZNAK_STEP_PROGECT");
    s.KeyField = QStringLiteral("ID_LIST_PRIZNAK_STEP_PROGECT");
    s.NameField = QStringLiteral("PRIZNAK_STEP_PROGECT");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 255},
                 {QStringLiteral("color_status"), QStringLiteral("Метка цветом"), 110, 100, true, false,
                  int(grid::EditorKind::Color)},
                 {QStringLiteral("FINAL"), QStringLiteral("Это финал"), 90, 10, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.ChoicePanel = true;
    // a double click closes the list; nothing is handed back
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("<Нет статусов в списке>");
    return s;
}

TFinalStatusRules Tfrm_SelectListStatusStepsProgect::FinalRules()
{
    TFinalStatusRules r;
    r.TickQuestion = QStringLiteral("Установка данной отметки означает: статус является показателем того что этап [Выполнен]. Установить данную отметку?");
    r.ReopenAfterTick = true;
    r.NoFinalAfterPost = QStringLiteral("Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы [ПРОЕКТОВ].");
    r.NoFinalOnClose = QStringLiteral("Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы [ПРОЕКТОВ].");
    return r;
}

Tfrm_SelectListStatusStepsProgect::Tfrm_SelectListStatusStepsProgect(QWidget* Owner)
    : TFinalStatusListWindow(ListShape(), FinalRules(), Owner), ui(std::make_unique<Ui::Tfrm_SelectListStatusStepsProgect>())
{
    ui->setupUi(this);
    BindControls();
    BindFinalMark();
}

Tfrm_SelectListStatusStepsProgect::~Tfrm_SelectListStatusStepsProgect()
{
    if (frm_SelectListStatusStepsProgect == this)
        frm_SelectListStatusStepsProgect = nullptr;
}
