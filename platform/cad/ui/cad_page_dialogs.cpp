/*
 * Lets the user make a paper page and choose one to look at, print or remove. CadPageDialog builds
 * a layout from the sheet, orientation and scale fields, describes it while they change, and adds
 * it to the document on OK. CadPageSelectDialog lists the model space in row 0 and the pages after
 * it; a change of row sets the document's current page, the preview, the buttons and the note
 * together. The dialogs and the preview hold bare pointers to the document, which must outlive
 * them.
 */
#include "platform/cad/ui/cad_page_dialogs.h"

#include "platform/cad/ui/cad_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::cad {

// The chosen page drawn on a grey desk.
class CadPagePreview : public QWidget {
public:
    CadPagePreview(const CadDocument* doc, QWidget* parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("PagePreview"));
        setMinimumSize(360, 260);
    }
    // Takes a page index and hides QWidget::show() for callers of this class. update() only
    // schedules the repaint, which then reads page_.
    void show(int page)
    {
        page_ = page;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Mid));
        // The page is looked up by index at each repaint rather than kept as a pointer, so a
        // removed page leaves nothing dangling here. No page means the model space, shown as a
        // text.
        const PaperLayout* page = doc_->page(page_);
        if (!page) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Không gian mô hình: bản vẽ như trên màn hình"));
            return;
        }
        const QRectF sheet = fitSheet(*page, QRectF(rect()).adjusted(12, 12, -12, -12));
        // The shadow is painted first, 3 pixels down and right, so that the sheet covers all but
        // its edge.
        p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
        paintPage(p, *doc_, *page, sheet);
    }

private:
    const CadDocument* doc_;
    int page_ = -1;
};

namespace {

// Builds the list text, such as "Trang 1 (420 x 297 mm, 1:500)", with one scale for each viewport
// that passes the test. Eight digits keep a scale of 1000000 from being written as 1e+06.
QString pageLine(const PaperLayout& p)
{
    QStringList scales;
    for (const PaperViewport& v : p.viewports)
        if (v.id != 1 && v.height > 0) scales << QStringLiteral("1:%1").arg(QString::number(v.scaleDenominator(), 'g', 8));
    return QStringLiteral("%1 (%2 x %3 mm%4)")
        .arg(p.name, QString::number(p.paperWidth, 'g', 6), QString::number(p.paperHeight, 'g', 6),
             scales.isEmpty() ? QString() : QStringLiteral(", ") + scales.join(QStringLiteral(", ")));
}

} // namespace

CadPageDialog::CadPageDialog(CadDocument* doc, double cx, double cy, QWidget* parent)
    : QDialog(parent), doc_(doc), cx_(cx), cy_(cy)
{
    setObjectName(QStringLiteral("CadPageDialog"));
    setWindowTitle(QStringLiteral("Tạo trang in"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("PageName"));
    // The count is only a starting guess, since removals leave gaps: with "Trang 1" and "Trang 3"
    // left, a count of 2 starts at 3, finds it taken and offers "Trang 4".
    int n = doc_->CountPages() + 1;
    while (doc_->pageIndex(QStringLiteral("Trang %1").arg(n)) >= 0) ++n;
    name_->setText(QStringLiteral("Trang %1").arg(n));
    form->addRow(QStringLiteral("Tên trang:"), name_);
    sheet_ = new QComboBox(this);
    sheet_->setObjectName(QStringLiteral("PageSheet"));
    sheet_->addItems(paperSheetNames());
    sheet_->setCurrentText(QStringLiteral("A3"));
    form->addRow(QStringLiteral("Khổ giấy:"), sheet_);
    orientation_ = new QComboBox(this);
    orientation_->setObjectName(QStringLiteral("PageOrientation"));
    // The item's data holds the answer to "is it landscape", which explain() and create() read
    // back as a bool, independent of the label.
    orientation_->addItem(QStringLiteral("Nằm ngang"), true);
    orientation_->addItem(QStringLiteral("Đứng"), false);
    form->addRow(QStringLiteral("Hướng giấy:"), orientation_);
    scale_ = new QLineEdit(QStringLiteral("500"), this);
    scale_->setObjectName(QStringLiteral("PageScale"));
    form->addRow(QStringLiteral("Tỷ lệ 1 :"), scale_);
    layout->addLayout(form);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("PageNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tạo trang"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Hủy"));
    // A refused page returns -1 and leaves the dialog open, with the reason in the note.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (create() >= 0) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    for (QComboBox* c : {sheet_, orientation_}) connect(c, &QComboBox::currentIndexChanged, this, [this] { explain(); });
    setMinimumWidth(460);
    connect(scale_, &QLineEdit::textChanged, this, [this] { explain(); });
    // The signals are connected after the fields got their first values, so the first description
    // has to be asked for here.
    explain();
}

// Builds a trial layout under a dummy name and drops it after reading its sizes; the document is
// not changed. create() passes the same fields to the same function, so the note describes the
// page that OK would make.
void CadPageDialog::explain()
{
    bool ok = false;
    // A decimal comma is accepted: "2,5" is read as 2.5. Text that is not a number is passed on as
    // 0, and a layout without viewports is taken as the sign of a bad scale.
    const double den = scale_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const PaperLayout p = makePaperLayout(QStringLiteral("x"), sheet_->currentText(), orientation_->currentData().toBool(),
                                          ok ? den : 0, cx_, cy_);
    if (p.viewports.empty()) {
        note_->setText(QStringLiteral("Tỷ lệ phải là một số lớn hơn 0 (ví dụ 500 cho tỷ lệ 1:500)."));
        note_->setStyleSheet(QStringLiteral("color: #c83030;"));
        return;
    }
    const PaperViewport& v = p.viewports[0];
    note_->setStyleSheet(QString());
    // The width seen follows from the window's proportions: a 400 x 277 mm window showing 138.5 m
    // in height shows 138.5 * 400 / 277 = 200.0 m across.
    note_->setText(QStringLiteral("Giấy %1 x %2 mm, lề 10 mm; khung nhìn thấy %3 x %4 m của bản vẽ quanh giữa màn hình.")
                       .arg(p.paperWidth).arg(p.paperHeight)
                       .arg(QString::number(v.viewHeight * v.width / v.height, 'f', 1), QString::number(v.viewHeight, 'f', 1)));
}

// Checks the name first, then the scale, and adds the page only when both pass, so a refusal
// leaves the document as it was.
int CadPageDialog::create()
{
    const QString name = name_->text().trimmed();
    auto refuse = [&](const QString& text) {
        note_->setText(text);
        note_->setStyleSheet(QStringLiteral("color: #c83030;"));
        return -1;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("Hãy đặt tên cho trang in."));
    // "Model" is refused in any letter case, even though no page has that name.
    if (name.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0 || doc_->pageIndex(name) >= 0)
        return refuse(QStringLiteral("Đã có trang tên \"%1\": hãy chọn tên khác.").arg(name));
    bool ok = false;
    const double den = scale_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    PaperLayout p = makePaperLayout(name, sheet_->currentText(), orientation_->currentData().toBool(), ok ? den : 0, cx_, cy_);
    if (p.viewports.empty())
        return refuse(QStringLiteral("Tỷ lệ phải là một số lớn hơn 0 (ví dụ 500 cho tỷ lệ 1:500)."));
    // The index is kept so that created() can still give it after the dialog has closed.
    created_ = doc_->addPage(std::move(p));
    return created_;
}

CadPageSelectDialog::CadPageSelectDialog(CadDocument* doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CadPageSelectDialog"));
    setWindowTitle(QStringLiteral("Chọn trang in"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("PageList"));
    list_->setMinimumWidth(240);
    row->addWidget(list_);
    preview_ = new CadPagePreview(doc_, this);
    row->addWidget(preview_, 1);
    layout->addLayout(row, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("PageNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral("In ra PDF..."), this);
    print_->setObjectName(QStringLiteral("PagePrint"));
    remove_ = new QPushButton(QStringLiteral("Xóa trang"), this);
    remove_->setObjectName(QStringLiteral("PageRemove"));
    buttons->addWidget(print_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    // Close has the reject role, so rejected() is the signal to connect. The current page was
    // already set when its row was chosen, and closing does not undo that.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("Đóng"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(box);
    layout->addLayout(buttons);
    // Row 0 is the model space, so row 3 is page 2 and row 0 gives -1, which disables printing and
    // removing. This handler also replaces the note's text, so a message about an action must be
    // set after any change of row.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        const int page = row - 1;
        doc_->setCurrentPage(page);
        preview_->show(page);
        print_->setEnabled(page >= 0);
        remove_->setEnabled(page >= 0);
        note_->setText(page >= 0 ? QStringLiteral("Trang in được in ra PDF đúng khổ giấy, mỗi khung nhìn đúng tỷ lệ của nó.")
                                 : QStringLiteral("Không gian mô hình. Tạo trang in bằng lệnh \"Tạo trang in\"."));
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        const PaperLayout* p = doc_->page(chosen());
        if (!p) return;
        // An unsaved drawing suggests just the page's name. Otherwise the PDF goes beside the
        // drawing: "plan.v2.dxf" with page "Trang 1" gives "plan.v2_Trang 1.pdf", as only the last
        // suffix is dropped.
        QString suggested = doc_->GetFileName().isEmpty()
                                ? p->name + QStringLiteral(".pdf")
                                : QFileInfo(doc_->GetFileName()).absolutePath() + QLatin1Char('/') +
                                      QFileInfo(doc_->GetFileName()).completeBaseName() + QLatin1Char('_') + p->name +
                                      QStringLiteral(".pdf");
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("In trang ra tệp PDF"), suggested,
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty()) printChosen(path);
    });
    connect(remove_, &QPushButton::clicked, this, [this] { removeChosen(); });
    resize(900, 560);
    // Comes last because it selects a row, and the handler it sets off uses the preview, the note
    // and both buttons.
    refresh();
}

void CadPageSelectDialog::refresh()
{
    // Read before the rows change, because the row handler overwrites the document's current page.
    const int want = doc_->currentPage();
    // Keeps the row handler from running while the list is emptied and refilled, when rows and
    // pages do not match.
    list_->blockSignals(true);
    list_->clear();
    list_->addItem(QStringLiteral("Mô hình"));
    for (const PaperLayout& p : doc_->pages()) list_->addItem(pageLine(p));
    list_->blockSignals(false);
    // Clearing the row first makes the next call a real change, so the handler runs and updates
    // the preview even if the same row is chosen again.
    list_->setCurrentRow(-1);
    list_->setCurrentRow(want + 1);
}

int CadPageSelectDialog::chosen() const { return list_->currentRow() - 1; }

void CadPageSelectDialog::choose(int page) { list_->setCurrentRow(page + 1); }

// Prints the chosen page and reports the outcome in the note. Success also resets the style, or
// the message would stay red after an earlier failure.
bool CadPageSelectDialog::printChosen(const QString& path)
{
    QString error;
    if (!printPageToPdf(*doc_, chosen(), path, &error)) {
        note_->setText(error);
        note_->setStyleSheet(QStringLiteral("color: #c83030;"));
        return false;
    }
    note_->setStyleSheet(QString());
    note_->setText(QStringLiteral("Đã in trang ra tệp %1.").arg(QFileInfo(path).fileName()));
    return true;
}

bool CadPageSelectDialog::removeChosen()
{
    const int page = chosen();
    const PaperLayout* p = doc_->page(page);
    if (!p) return false;
    // Copied now because p points to the page about to be removed, and the message below still
    // needs the name.
    const QString name = p->name;
    doc_->removePage(page);
    // Must precede refresh(), which selects the row of the document's current page; the removed
    // page's index may by now belong to another page.
    doc_->setCurrentPage(-1);
    refresh();
    // Set after refresh(), whose row change writes its own text into the note.
    note_->setText(QStringLiteral("Đã xóa trang \"%1\".").arg(name));
    return true;
}

} // namespace platform::cad
