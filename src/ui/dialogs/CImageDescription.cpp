/*
 * Copies a text from descriptionText into a multi-line edit when the dialog is shown and back on
 * OK, so Cancel leaves the string alone. Each change to the edit passes through KeepWithinLimit,
 * so what accept reads is already short enough.
 */
#include "CImageDescription.h"

#include "DialogText.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CImageDescription::CImageDescription(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Image Description"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setProperty("controlId", kEditId);
    edit_->setTabChangesFocus(true);
    layout->addWidget(edit_);
    connect(edit_, &QPlainTextEdit::textChanged, this, &CImageDescription::KeepWithinLimit);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImageDescription::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CImageDescription::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This fires textChanged, so a text that comes in too long is cut as well.
    edit_->setPlainText(descriptionText);
}

void CImageDescription::KeepWithinLimit()
{
    const QString text = edit_->toPlainText();
    const QString kept = DialogText::WithinCameraLimit(text);
    if (kept.size() == text.size())
        return;
    // Without the blocker setPlainText would enter this slot again. It also puts the cursor at the
    // start, hence the move to the end afterwards.
    QSignalBlocker block(edit_);
    edit_->setPlainText(kept);
    edit_->moveCursor(QTextCursor::End);
}

void CImageDescription::accept()
{
    descriptionText = edit_->toPlainText();
    QDialog::accept();
}
