#include "Tfrm_SelectPriznalProject.h"
#include "grid/GridTypes.h"
#include "ui_Tfrm_SelectPriznalProject.h"

Tfrm_SelectPriznalProject* frm_SelectPriznalProject = nullptr;

TReferenceListShape Tfrm_SelectPriznalProject::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список признаков заказов");
    s.SelectSql = QStringLiteral("select * from LIST_SPR_PRIZNAK_PROJECT");
    s.UpdateTable = QStringLiteral("LIST_SPR_PRIZNAK_PROJECT");
    s.KeyField = QStringLiteral("ID_PRIZNAK_PROJECT");
    s.NameField = QStringLiteral("PRIZNAK_PROJECT");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 255},
                 {QStringLiteral("color_status"), QStringLiteral("Метка цветом"), 110, 100, true, false,
                  int(grid::EditorKind::Color)},
                 {QStringLiteral("FINAL"), QStringLiteral("Это финал"), 90, 10, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.ChoicePanel = true;
    s.EmptyText = QStringLiteral("<Нет статусов в списке>");
    return s;
}

TFinalStatusRules Tfrm_SelectPriznalProject::FinalRules()
{
    TFinalStatusRules r;
    r.TickQuestion = QStringLiteral("Установка данной отметки означает: статус является показателем того что проект [Выполнен]. Установить данную отметку? ");
    r.ReopenAfterTick = false;
    r.NoFinalAfterPost = QStringLiteral("Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы [ПРОЕКТОВ].");
    r.NoFinalOnClose = QStringLiteral("Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной работы [ПРОЕКТОВ].");
    return r;
}

Tfrm_SelectPriznalProject::Tfrm_SelectPriznalProject(QWidget* Owner)
    : TFinalStatusListWindow(ListShape(), FinalRules(), Owner), ui(std::make_unique<Ui::Tfrm_SelectPriznalProject>())
{
    ui->setupUi(this);
    BindControls();
    BindFinalMark();
}

Tfrm_SelectPriznalProject::~Tfrm_SelectPriznalProject()
{
    if (frm_SelectPriznalProject == this)
        frm_SelectPriznalProject = nullptr;
}
