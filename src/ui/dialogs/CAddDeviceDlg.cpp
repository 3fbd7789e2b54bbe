/*
 * Shows one address control with OK and Cancel, and copies the control's value into address_ only
 * on OK.
 */
#include "CAddDeviceDlg.h"

#include "CIPAddressCtrl.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAddDeviceDlg::CAddDeviceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Device"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Add device IP address"), this));
    addressControl_ = new CIPAddressCtrl(this);
    addressControl_->setProperty("controlId", kAddressControlId);
    addressControl_->setAddress(address_);
    layout->addWidget(addressControl_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // accept is virtual, so this pointer to the base method still runs the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CAddDeviceDlg::accept()
{
    // Taken before the base call, which ends exec(), so address() is already right when the caller
    // gets control back.
    address_ = addressControl_->address();
    QDialog::accept();
}
