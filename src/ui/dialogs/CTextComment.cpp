/*
 * Edits one label and value pair: showing the dialog copies both strings into the line edits, and
 * OK copies them back before the dialog closes. After Cancel the two members still hold what they
 * held before. The caller must set them before exec, because showEvent reads them.
 */
#include "CTextComment.h"

#include "DialogText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CTextComment::CTextComment(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Text Comment"));
    auto* layout = new QFormLayout(this);
    labelEdit_ = new QLineEdit(this);
    labelEdit_->setProperty("controlId", kLabelId);
    // The limit also holds for setText, so a longer label is cut when showEvent fills the edit.
    labelEdit_->setMaxLength(DialogText::kCameraTextUnits);
    valueEdit_ = new QLineEdit(this);
    valueEdit_->setProperty("controlId", kValueId);
    valueEdit_->setMaxLength(DialogText::kCameraTextUnits);
    valueEdit_->setMinimumWidth(valueEdit_->fontMetrics().averageCharWidth() * 40);
    layout->addRow(QStringLiteral("Label:"), labelEdit_);
    layout->addRow(QStringLiteral("Value:"), valueEdit_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextComment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

void CTextComment::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    labelEdit_->setText(label);
    valueEdit_->setText(value);
}

void CTextComment::accept()
{
    label = labelEdit_->text();
    value = valueEdit_->text();
    QDialog::accept();
}
