#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

// A four-field IPv4 entry. Each field takes 0 to 255; an empty field counts as 0. Typing a
// dot or a third digit moves on to the next field.
class CIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    // The address in host byte order (first field in the most significant byte).
    std::uint32_t address() const;
    void setAddress(std::uint32_t hostOrderAddress);
    QLineEdit* field(int index) const { return fields_[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> fields_{};
};
