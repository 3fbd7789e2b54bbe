/*
 * Shows two parallel lists, labels and values, as rows, lets a double click edit one row, and
 * writes the rows back on OK. The rows are made once, at the first show, so the caller must set
 * both lists before that. From then on the tree holds the working copy, and Cancel leaves the
 * lists as they were.
 */
#include "CTextComments.h"

#include "CTextComment.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CTextComments::CTextComments(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Text Comments"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setProperty("controlId", kListId);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("Label"), QStringLiteral("Value")});
    list_->setMinimumSize(420, 220);
    layout->addWidget(list_);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &CTextComments::OnListDoubleClick);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextComments::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CTextComments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show must not fill the tree again, or the rows would be appended twice.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

void CTextComments::OnInitDialog()
{
    const int width = list_->viewport()->width();
    // A viewport 420 pixels wide gives columns of 139 and 278: a third and two thirds, less three
    // pixels.
    list_->header()->resizeSection(0, width / 3 - 1);
    list_->header()->resizeSection(1, 2 * (width / 3) - 2);
    // The labels set the number of rows: a label without a value gets an empty one, and surplus
    // values are not shown.
    for (int i = 0; i < labels.size(); ++i)
        new QTreeWidgetItem(list_, {labels.at(i), i < values.size() ? values.at(i) : QString()});
}

// The row being edited is left out, so a change to its value alone is accepted.
bool CTextComments::LabelTakenByAnotherRow(const QString& label, int row) const
{
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i)
        if (i != row && list_->topLevelItem(i)->text(0) == label)
            return true;
    return false;
}

void CTextComments::OnListDoubleClick()
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    const int row = list_->indexOfTopLevelItem(item);
    QString label = item->text(0);
    QString value = item->text(1);
    // The two strings live outside the loop, so a refused entry reappears in the next dialog; the
    // row is written only once its label is free.
    for (;;) {
        CTextComment comment(this);
        comment.label = label;
        comment.value = value;
        if (comment.exec() != QDialog::Accepted)
            return;  // the row stays as it was
        label = comment.label;
        value = comment.value;
        if (!LabelTakenByAnotherRow(label, row))
            break;
        QMessageBox::warning(this, windowTitle(), QStringLiteral("That label already exists"), QMessageBox::Ok);
    }
    item->setText(0, label);
    item->setText(1, value);
}

void CTextComments::accept()
{
    labels.clear();
    values.clear();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        labels << list_->topLevelItem(i)->text(0);
        values << list_->topLevelItem(i)->text(1);
    }
    QDialog::accept();
}
