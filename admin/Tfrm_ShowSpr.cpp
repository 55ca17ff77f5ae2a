#include "Tfrm_ShowSpr.h"
#include "ErrorText.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_ShowSpr.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

Tfrm_ShowSpr* frm_ShowSpr = nullptr;

// The list's rows with the caption "Наименование" over NAME.
class Tfrm_ShowSpr::HeaderModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole
            && QIdentityProxyModel::headerData(section, orientation, role).toString().compare(
                   QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Наименование");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};


Tfrm_ShowSpr::Tfrm_ShowSpr(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ShowSpr>()),
      ADOQuery1(std::make_unique<ado::Query>(DataModule1 ? DataModule1->ADOConnection1 : nullptr))
{
    ui->setupUi(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ui->cxGrid1DBTableView1->verticalHeader()->hide();
    ui->cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    ui->cxGrid1DBTableView1->installEventFilter(this);
    connect(ui->ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->cxGrid1DBTableView1, &QTableView::doubleClicked, this, [this] { ToolButton1Click(); });
}

Tfrm_ShowSpr::~Tfrm_ShowSpr()
{
    // the global names only a window that exists
    if (frm_ShowSpr == this)
        frm_ShowSpr = nullptr;
    ui->cxGrid1DBTableView1->setModel(nullptr);
    delete m_model;
}

void Tfrm_ShowSpr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        TakeHookFields();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    FormShow();
}

// Opened through its window hook, the caller hands the list and the target as
// properties: SqlText, and the field TargetField of the dataset TargetFieldDataSet.
void Tfrm_ShowSpr::TakeHookFields()
{
    if (const QVariant sql = property("SqlText"); sql.isValid())
        SqlText = sql.toString();
    auto* dataSet = qobject_cast<ado::DataSet*>(property("TargetFieldDataSet").value<QObject*>());
    const QString field = property("TargetField").toString();
    if (dataSet && !field.isEmpty()) {
        TargetDataSet = dataSet;
        TargetField = dataSet->fieldByName(field);
    }
}

void Tfrm_ShowSpr::FormShow()
{
    QTableView* view = ui->cxGrid1DBTableView1;
    try {
        view->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
        ADOQuery1->close();
        ADOQuery1->setSql(SqlText);
        // the list's SELECT is kept in the database: it may read, never write
        ADOQuery1->setReadOnlyText(QStringLiteral("SETTING_LIST_SPR.SQL_TEXT"));
        ADOQuery1->open();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(ExceptionText(e));
        return;
    }
    m_model = new HeaderModel(this);
    m_model->setSourceModel(new ado::DataSetModel(ADOQuery1.get(), m_model));
    view->setModel(m_model);
    // the key stays hidden: only the names are shown
    const int nameColumn = ADOQuery1->fieldIndex(QStringLiteral("NAME"));
    for (int column = 0; column < ADOQuery1->fieldCount(); ++column)
        view->setColumnHidden(column, column != nameColumn);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && ADOQuery1->active())
                    ADOQuery1->setRecNo(current.row());
            });
    if (!ADOQuery1->isEmpty())
        view->setCurrentIndex(m_model->index(0, std::max(nameColumn, 0)));
}

bool Tfrm_ShowSpr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->cxGrid1DBTableView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToolButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_ShowSpr::ToolButton1Click()
{
    if (!ui->ToolButton1->isEnabled() || !ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    const QString name = ADOQuery1->fieldByName(QStringLiteral("NAME")).asString();
    if (TargetDataSet && TargetDataSet->state() == ado::DataSetState::Browse)
        TargetDataSet->edit();
    SetControlText(TargetControl2, name);
    SetControlText(TargetControl, name);
    if (TargetField)
        TargetField->setValue(name);
    close();
}

namespace admin {

void InstallAdminServices()
{
    // the region picker of the counterparty list and card
    InstallWindowHook<Tfrm_ShowSpr>(QStringLiteral("Tfrm_ShowSpr"), &frm_ShowSpr);
    NeighbourServices().ShowReferenceListWindow = [](const QString& SqlText, bool Selectable,
                                                     ado::DataSet* TargetDataSet, QWidget* TargetControl,
                                                     std::optional<ado::Field> TargetField,
                                                     QWidget* TargetControl2) {
        frm_ShowSpr = new Tfrm_ShowSpr(nullptr);
        std::unique_ptr<Tfrm_ShowSpr> window(frm_ShowSpr);
        window->ui->ToolButton1->setEnabled(Selectable);
        window->SqlText = SqlText;
        window->TargetControl2 = TargetControl2;
        window->TargetField = TargetField;
        window->TargetControl = TargetControl;
        window->TargetDataSet = TargetDataSet;
        window->exec();
    };
}

} // namespace admin
