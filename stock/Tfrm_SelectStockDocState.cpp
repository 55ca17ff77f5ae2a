/*
 * Fills in the shared name list for document states and adds a colour and a final-flag column to
 * it. When a cell is about to be posted, a hook asks for confirmation if the final flag has just
 * been ticked. After a row is posted, the table is counted again and the user is warned when no
 * final state is left. In choosing mode the current row's key is copied to SelectedStateId for the
 * caller.
 */
#include "Tfrm_SelectStockDocState.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectStockDocState.h"

Tfrm_SelectStockDocState* frm_SelectStockDocState = nullptr;

namespace {
const QString IsFinal = QStringLiteral("IS_FINAL");
}

TReferenceListShape Tfrm_SelectStockDocState::ListShape()
{
    TReferenceListShape s = NameListShape(QStringLiteral("Статусы складских документов"),
                                          QStringLiteral("LIST_SPR_STOCK_DOC_STATE"),
                                          QStringLiteral("ID_STOCK_DOC_STATE"));
    s.FindHint = QStringLiteral("<Ключевое слово для поиска>");
    s.Columns << TReferenceListColumn{QStringLiteral("COLOR_SCHLURER"), QStringLiteral("Метка цветом"), 110, 0, true,
                                      false, int(grid::EditorKind::Color)}
              << TReferenceListColumn{IsFinal, QStringLiteral("Это финал"), 90, 0, true, false,
                                      int(grid::EditorKind::CheckBox)};
    return s;
}

Tfrm_SelectStockDocState::Tfrm_SelectStockDocState(QWidget* Owner)
    : TStockNameList(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectStockDocState>())
{
    ui->setupUi(this);
    BindControls();
    KeepContextCommands({QStringLiteral("dxBarButton1"), QStringLiteral("dxBarButton3")});
    grid::TableView* view = cxGrid1DBTableView1;
    view->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        // The field already holds the new value when this hook runs, so 1 here means the tick was
        // just set.
        if (!column || column->fieldName().compare(IsFinal, Qt::CaseInsensitive) != 0
            || ADOQuery_SELECT->fieldByName(IsFinal).asInteger() != 1)
            return;   // clearing the tick, and every other value, is saved at once
        // ticking asks first; "no" gives the change up
        if (!DataModule1->AskYesNo(QStringLiteral("Установка данной отметки означает: Документ проведен и закрыт. "
                                                  "Остатки товаров актуализированы. Установить данную отметку? "))) {
            post = false;
            ADOQuery_SELECT->cancel();
        }
    };
}

Tfrm_SelectStockDocState::~Tfrm_SelectStockDocState()
{
    if (frm_SelectStockDocState == this)
        frm_SelectStockDocState = nullptr;
}

void Tfrm_SelectStockDocState::ChooseRow()
{
    // The key has to be copied out while the row is still current, because the caller reads only
    // SelectedStateId.
    SelectedStateId = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_STOCK_DOC_STATE")).asInteger();
}

int Tfrm_SelectStockDocState::FinalStateCount() const
{
    ado::Query q(DataModule1->ADOConnection1);
    // A NULL flag counts as not final: rows holding 1, 0 and NULL give 1.
    q.setSql(QStringLiteral("SELECT count(*) AS qnt FROM LIST_SPR_STOCK_DOC_STATE WHERE coalesce(IS_FINAL, 0) = 1"));
    q.open();
    return q.fieldByName(QStringLiteral("qnt")).asInteger();
}

void Tfrm_SelectStockDocState::AfterRowPosted()
{
    // The row is already stored, so this check only warns and undoes nothing; a failed count is
    // shown as a message and does not escape into the posting code.
    try {
        if (FinalStateCount() == 0)
            DataModule1->ShowInfoMessage(QStringLiteral(
                "Не найден статус являющийся показателем выполнения, укажите данный статус во избежание не корректной "
                "работы [Складские документы]."));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QString::fromUtf8(e.what()));
    }
}
