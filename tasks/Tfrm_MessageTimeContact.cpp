/*
 * Shows the tasks that have come due in a read-only grid and lets the user choose how often the
 * reminder returns. The window holds no tasks of its own: when the program shows it, it binds the
 * grid to the main window's data source, and it hands the chosen interval and a double-clicked
 * task back through MainWindowLink, which may be null. One table of texts and milliseconds serves
 * both the interval box and the look-up by text. The button and the double click hide the window
 * rather than destroy it.
 */
#include "Tfrm_MessageTimeContact.h"
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include "MainWindowLink.h"
#include "ado/DataSource.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MessageTimeContact.h"
#include <QAbstractItemModel>
#include <QEvent>
#include <QShowEvent>
#include <QLabel>
#include <QTableView>

Tfrm_MessageTimeContact* frm_MessageTimeContact = nullptr;

namespace {

constexpr int MinuteMs = 60000;
constexpr int HourMs = 60 * MinuteMs;

// the entries and their intervals, in the order of the box
struct IntervalEntry {
    QString text;
    int ms;
};

// The table is built on the first call and shared afterwards. It holds 1 minute, 5 to 55 minutes
// in steps of 5, and 1 to 12 hours; the longest, 12 * 3600000 = 43200000 ms, fits an int.
// IntervalOf searches by these texts, so each has to be unique.
const QList<IntervalEntry>& Intervals()
{
    static const QList<IntervalEntry> entries = [] {
        QList<IntervalEntry> list{{QStringLiteral("1 минута"), MinuteMs}};
        for (int minutes = 5; minutes <= 55; minutes += 5)
            list.append({QStringLiteral("%1 минут").arg(minutes), minutes * MinuteMs});
        list.append({QStringLiteral("1 Час"), HourMs});
        // Russian uses one form of the word for hours with 2 to 4 and another with 5 to 12, hence
        // two loops.
        for (int hours = 2; hours <= 4; ++hours)
            list.append({QStringLiteral("%1 Часа").arg(hours), hours * HourMs});
        for (int hours = 5; hours <= 12; ++hours)
            list.append({QStringLiteral("%1 Часов").arg(hours), hours * HourMs});
        return list;
    }();
    return entries;
}

} // namespace

Tfrm_MessageTimeContact::Tfrm_MessageTimeContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_MessageTimeContact>())
{
    ui->setupUi(this);

    dxDBGrid2 = new grid::Grid(ui->PanelGrid);
    dxDBGrid2->setObjectName(QStringLiteral("dxDBGrid2"));
    ui->PanelGrid->layout()->addWidget(dxDBGrid2);
    dxDBGrid2DBBandedTableView1 = dxDBGrid2->addView<grid::BandedTableView>(QStringLiteral("dxDBGrid2DBBandedTableView1"));
    grid::BandedTableView* view = dxDBGrid2DBBandedTableView1;
    const int band = view->addBand(QStringLiteral("Список контактов "));
    view->setEditing(false);
    view->setColumnAutoWidth(true);
    struct ColumnDef {
        const char* name;
        const char* field;
        QString caption;
        int width;
        grid::EditorKind kind;
        QString format;
    };
    // Date and time are two columns on the one field data_contact, told apart by editor and
    // format. The sort below finds its column by name, as the field name would fit both.
    const ColumnDef columns[] = {
        {"dxDBGrid2DBBandedTableView1DISCRIPTION_VID_CONTCT", "DISCRIPTION_VID_CONTCT", QStringLiteral("Тим задачи"), 160,
         grid::EditorKind::Text, QString()},
        {"dxDBGrid2DBBandedTableView1company_name", "company_name", QStringLiteral("Контрагент"), 250,
         grid::EditorKind::Text, QString()},
        {"dxDBGrid2DBBandedTableView1data_contact", "data_contact", QStringLiteral(" Дата"), 90,
         grid::EditorKind::Date, QStringLiteral("dd.MM.yyyy")},
        {"dxDBGrid2DBBandedTableView1time_contact", "data_contact", QStringLiteral(" Время"), 70,
         grid::EditorKind::Time, QStringLiteral("HH:mm")},
    };
    for (const ColumnDef& def : columns) {
        grid::Column* column = view->addColumn(QLatin1String(def.name));
        column->setFieldName(QLatin1String(def.field));
        column->setCaption(def.caption);
        column->setWidth(def.width);
        column->setBand(band);
        column->setReadOnly(true);
        grid::EditorProperties editor = grid::EditorProperties::ofKind(def.kind);
        editor.displayFormat = def.format;
        column->setEditor(editor);
    }
    view->sortBy(view->columnByName(QStringLiteral("dxDBGrid2DBBandedTableView1time_contact")),
                 grid::SortOrder::Ascending);

    // the text of an empty list, over the rows' area
    QWidget* viewport = view->tableWidget()->viewport();
    Label_empty = new QLabel(QStringLiteral("<Нет контактов>"), viewport);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without this the label would catch the clicks meant for the list under it.
    Label_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label_empty->setGeometry(viewport->rect().adjusted(0, 8, 0, 0));
    // The label is in no layout, so it follows the viewport's size through eventFilter. The filter
    // goes in after Label_empty is set, because eventFilter uses that pointer without a check.
    viewport->installEventFilter(this);
    // the list's rows come and go with every reopen of the main window's query
    QAbstractItemModel* rows = view->viewModel();
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { UpdateEmptyText(); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { UpdateEmptyText(); });
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { UpdateEmptyText(); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateEmptyText(); });

    // The box is filled before its signal is connected, so building the window does not change the
    // reminder interval.
    ui->cxComboBox1->addItems(IntervalEntries());
    ui->cxComboBox1->setCurrentIndex(0);

    connect(ui->cxComboBox1, &QComboBox::currentIndexChanged, this, [this] { cxComboBox1PropertiesChange(); });
    connect(ui->cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(view, &grid::TableView::cellDoubleClicked, this, [this] { dxDBGrid2DblClick(); });
}

Tfrm_MessageTimeContact::~Tfrm_MessageTimeContact()
{
    // the global names only a window that exists
    if (frm_MessageTimeContact == this)
        frm_MessageTimeContact = nullptr;
}

QStringList Tfrm_MessageTimeContact::IntervalEntries()
{
    QStringList entries;
    for (const IntervalEntry& entry : Intervals())
        entries << entry.text;
    return entries;
}

int Tfrm_MessageTimeContact::IntervalOf(const QString& Entry)
{
    for (const IntervalEntry& entry : Intervals())
        if (entry.text == Entry)
            return entry.ms;
    return MinuteMs;
}

void Tfrm_MessageTimeContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing; only a
    // show by the program binds the grid.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_MessageTimeContact::FormShow()
{
    ado::DataSource* source = MainWindowLink ? MainWindowLink->DueTaskDataSource() : nullptr;
    grid::BandedTableView* view = dxDBGrid2DBBandedTableView1;
    // An unchanged source is left bound, as ShowInFront can show the window twice for one
    // reminder. With no main window the source is null.
    if (view->dataSource() != source)
        view->setDataSource(source);
    UpdateEmptyText();
}

void Tfrm_MessageTimeContact::UpdateEmptyText()
{
    Label_empty->setVisible(dxDBGrid2DBBandedTableView1->rowCount() == 0);
}

bool Tfrm_MessageTimeContact::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label_empty->parentWidget() && event->type() == QEvent::Resize)
        Label_empty->setGeometry(Label_empty->parentWidget()->rect().adjusted(0, 8, 0, 0));
    return QDialog::eventFilter(watched, event);
}

void Tfrm_MessageTimeContact::cxComboBox1PropertiesChange()
{
    if (MainWindowLink)
        MainWindowLink->SetDueTaskReminderInterval(IntervalOf(ui->cxComboBox1->currentText()));
}

void Tfrm_MessageTimeContact::cxButton1Click() { hide(); }

bool Tfrm_MessageTimeContact::CanStayOnTopBriefly()
{
    // X11 and Windows honour a program's stay-on-top wish; Wayland and the offscreen
    // platform do not
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

void Tfrm_MessageTimeContact::ShowInFront()
{
    if (CanStayOnTopBriefly()) {
        // Changing a window flag makes Qt hide the window, so show has to follow.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
        raise();
        activateWindow();
        // back to the normal order: the window stays where it is, no longer above all
        QTimer::singleShot(InFrontMs, this, [this] {
            // Two calls within 1500 ms start two timers: for calls at 0 and 1000 ms the first
            // timer clears the flag at 1500, and the second, at 2500, finds it gone and leaves.
            if (!(windowFlags() & Qt::WindowStaysOnTopHint))
                return;
            // Visibility is noted before the flag change hides the window, so a window the user
            // closed in the meantime is not brought back.
            const bool visible = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, false);
            if (visible)
                show();
        });
        return;
    }
    show();
    raise();
    activateWindow();
    QApplication::alert(this);
}

void Tfrm_MessageTimeContact::dxDBGrid2DblClick()
{
    // The current row supplies the task; with no row or no main window the double click just hides
    // the reminder.
    ado::DataSet* tasks = dxDBGrid2DBBandedTableView1->dataSet();
    if (MainWindowLink && tasks && tasks->active() && !tasks->isEmpty())
        MainWindowLink->ShowDueTask(tasks->fieldByName(QStringLiteral("ID_CONTACT")).asInteger());
    hide();
}
