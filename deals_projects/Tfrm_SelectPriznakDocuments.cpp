/*
 * Lists the document statuses with their final mark and can also serve as a picker.
 * ChangeStateMode switches between the two uses: ApplyGate() takes the button caption from it and
 * ChooseClick() the way the window ends. In pick mode the chosen key is left in SelectedStatusId
 * for the caller.
 */
#include "Tfrm_SelectPriznakDocuments.h"
#include "ui_Tfrm_SelectPriznakDocuments.h"
#include "ado/Query.h"
#include <QAbstractButton>

Tfrm_SelectPriznakDocuments* frm_SelectPriznakDocuments = nullptr;

TReferenceListShape Tfrm_SelectPriznakDocuments::ListShape()
{
    TReferenceListShape s = StatusShape(
        QStringLiteral("Список признаков документов"), QStringLiteral("PRIZNAK_DOCUMENTS"),
        QStringLiteral("ID_PRIZNAK_DOCUMENT"), QStringLiteral("PRIZNAK_DOCUMENT"), 100,
        QStringLiteral("COLOR_SCHLURER"), 0, QStringLiteral("<Нет признаков в списке>"));
    return s;
}

TFinalStatusRules Tfrm_SelectPriznakDocuments::FinalRules()
{
    TFinalStatusRules r;
    r.TickQuestion = QStringLiteral(
        "Установка данной отметки означает: Показатель статуса документа [Закрыт]. Установить "
        "данную отметку? ");
    r.ReopenAfterTick = true;
    r.NoFinalAfterPost = QStringLiteral(
        "Не найден статус являющийся показателем закрытия, укажите данный статус во избежание "
        "не корректной работы [ДОКУМЕНТЫ].");
    r.NoFinalOnClose = QStringLiteral(
        "Не найден статус являющийся показателем закрытия документа, укажите данный статус во "
        "избежание не корректной работы [ДОКУМЕНТЫ].");
    return r;
}

Tfrm_SelectPriznakDocuments::Tfrm_SelectPriznakDocuments(QWidget* Owner)
    : TFinalStatusListWindow(ListShape(), FinalRules(), Owner),
      ui(std::make_unique<Ui::Tfrm_SelectPriznakDocuments>())
{
    ui->setupUi(this);
    BindControls();
    BindFinalMark();
}

Tfrm_SelectPriznakDocuments::~Tfrm_SelectPriznakDocuments()
{
    if (frm_SelectPriznakDocuments == this)
        frm_SelectPriznakDocuments = nullptr;
}

// ChangeStateMode is a plain member property with no setter code, so changing it does not touch
// the caption. The caption follows the mode only when the gate is applied again.
void Tfrm_SelectPriznakDocuments::ApplyGate(bool UseSpr)
{
    TFinalStatusListWindow::ApplyGate(UseSpr);
    if (ChoiceButton)
        ChoiceButton->setText(ChangeStateMode ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
}

void Tfrm_SelectPriznakDocuments::ChooseClick()
{
    // As a plain list the window just closes and SelectedStatusId keeps its previous value.
    if (!ChangeStateMode) {
        close();
        return;
    }
    // A current row with key 7 gives SelectedStatusId 7 and result 1; an empty list gives 0 and 2.
    const bool row = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty();
    SelectedStatusId = row ? ADOQuery_SELECT->fieldByName(QStringLiteral("ID_PRIZNAK_DOCUMENT")).asInteger() : 0;
    done(row ? 1 : 2);
}
