#pragma once

#include <QDialog>

#include <cstdint>

class CIPAddressCtrl;

// "Add Device": one IPv4 address. The entry opens showing 0.0.0.0; OK takes the entered
// address (empty fields count as 0), Cancel takes nothing.
class CAddDeviceDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAddressControlId = 1021;

    explicit CAddDeviceDlg(QWidget* parent = nullptr);

    // Host byte order; valid after the dialog was accepted.
    std::uint32_t address() const { return address_; }
    CIPAddressCtrl* addressControl() const { return addressControl_; }

    void accept() override;

private:
    CIPAddressCtrl* addressControl_;
    std::uint32_t address_ = 0;
};
